#pragma once

#include <QString>

// `score-monitor --demo`: the console on a data folder of its own, with a simulated classroom on
// loopback addresses. The folder is prepared on first use (database and settings); its ports lie
// above 1024, so no privilege is needed.
class DemoMode {
public:
    static constexpr quint16 kControlPort = 16900;
    static constexpr quint16 kFilesPort = 17000;

    // Creates `folder`, its database when there is none, and settings whose control and file
    // ports are free on 127.0.0.1 (16900 and 17000 unless those are taken). False with `error`
    // when the folder cannot be prepared.
    static bool prepare(const QString& folder, QString* error);
    // The classroom simulator next to the program, in the installed program's private folder
    // (<prefix>/lib/score-monitor) or in the build tree; empty when there is none.
    static QString simulatorPath(const QString& programDir);
};
