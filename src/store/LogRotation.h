#pragma once

#include <QString>

// Keeps an appended log from filling the disk. Before a record is appended, a log that the
// record would take past the limit becomes NAME.1.EXT (the older ones move up one number, the
// oldest beyond the kept count goes) and the record starts a new file. The number goes before
// the extension so a teacher's text editor still opens the old files.
class LogRotation {
public:
    static constexpr qint64 kDefaultLimit = 10 * 1024 * 1024;
    static constexpr int kKeptFiles = 5;

    // Makes room for `incoming` bytes in the log at `path`. A log that cannot be renamed is
    // left as it is: logging goes on in it.
    static void makeRoom(const QString& path, qint64 incoming, qint64 limit);
    // The n-th old file of the log: "KeyinErrMsg.log" gives "KeyinErrMsg.1.log" for n = 1.
    static QString oldFile(const QString& path, int n);
};
