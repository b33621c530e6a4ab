#pragma once

#include "server/OaPeer.h"

#include <QString>

// The five text panes of the dispatch console and the colours their lines are written in.
enum class OaPane { Online, Offline, Sent, Errors, Log };
enum class OaColour { Black, Red, Green, Blue };

// One line for a pane: its text after the time stamp the pane puts in front.
struct OaLine {
    OaPane pane = OaPane::Log;
    OaColour colour = OaColour::Black;
    QString text;

    bool operator==(const OaLine&) const = default;
};

// The texts of the log lines. `withStudent` is the connection condition "只允許登入後連線": the
// lines then name the student and the computer as well.
namespace OaLogLines {
QString accepted(const OaPeer& peer, bool withStudent);
QString offline(const OaPeer& peer, bool withStudent);
// The offline form with `reason` (it starts with a blank) in place of " 已離線...".
QString refused(const OaPeer& peer, bool withStudent, const QString& reason);
QString dispatched(const OaPeer& peer, bool withStudent, const QString& paper);
QString confirmed(const OaPeer& peer, bool withStudent, const QString& paper);

// The refusal texts of the errors pane.
QString keyinRefusedOffice();
QString officeRefusedKeyin();
QString unknownMode();
QString forcedClose();
} // namespace OaLogLines
