#pragma once

#include "store/DatabaseCheck.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Puts a backup in the place of a data folder's database. The backup is copied into the folder
// under a hidden name and checked there (ours, brought up to this program's schema, integrity);
// only then is the current database, with its write-ahead log, kept under a dated name beside it
// and the checked copy given the database's name. The backup file itself is only read. The
// caller makes sure no console works on the folder meanwhile.
class DatabaseRestore {
public:
    using Clock = std::function<QDateTime()>;

    enum class Outcome {
        Restored,
        Refused, // the backup is missing, not ours, too new or damaged: nothing changed
        Failed,  // the disk failed: the current database is where it was
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        QString error;
        QString database;
        qint64 bytes = 0;
        DatabaseCheck check;
        // Where the database that was replaced now is; empty when the folder had none.
        QString keptAs;
    };

    // `clock` dates the name the current database is kept under; the system clock when none is
    // given.
    static Result run(const QString& backup, const QString& dataDir, const Clock& clock = {});

    // "Zovidizi-before-restore-20250612-153000.rer" for that moment.
    static QString keptName(const QDateTime& when);

    // Removes the hidden copies a restore that was killed half-way left in the data folder (each
    // the size of a database). Only while holding the folder's lock: then no restore runs.
    static void removeLeftovers(const QString& dataDir);
};
