#pragma once

#include "store/Failure.h"

#include <QString>

// `score-monitor --demo`: the console on a data folder of its own, with a simulated classroom on
// loopback addresses. The folder is prepared on first use (database and settings); its ports lie
// above 1024, so no privilege is needed.
class DemoMode {
public:
    static constexpr quint16 kControlPort = 16900;
    static constexpr quint16 kFilesPort = 17000;
    static constexpr quint16 kOaPort = 13900;

    // Creates `folder`, its database when there is none (with a question catalogue, two composed
    // papers and the class 資訊一甲 of the simulated students), and the commented settings file
    // with control, file and office-test ports that are free on 127.0.0.1 (16900, 17000 and
    // 13900 unless those are taken; a port set to 0 stays 0, any free one). The failure when the
    // folder cannot be prepared.
    [[nodiscard]] static Failure prepare(const QString& folder);
    // The classroom simulator next to the program, in the installed program's private folder
    // (<prefix>/lib/score-monitor) or in the build tree; empty when there is none.
    static QString simulatorPath(const QString& programDir);
};
