#pragma once

#include "server/OaLogLines.h"
#include "wire/OaWords.h"
#include "wire/ProtocolFailure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class OaMessage;
struct SchoolIdentity;
struct WorkMode;

// What the dispatch console does after one message from an office-test client.
struct OaOutcome {
    struct Notice {
        QString text;
        int style = 0; // the client's message-box style number; it chooses the icon
    };

    QStringList replies;        // written back on the same connection, in order
    std::optional<QString> tag; // the connection's new client tag
    QList<OaLine> lines;        // for the panes, in order
    // "ip,name" for the computer-name list.
    std::optional<QString> computerName;
    std::optional<Notice> notice;
    // The paper number the client confirmed.
    std::optional<QString> confirmedPaper;
    // QUIT: the client leaves as if it had closed the connection.
    bool left = false;
    // Refused: the connection is closed after the replies.
    bool closeConnection = false;
    // Set: nothing is replied; the connection takes the failure path.
    std::optional<ProtocolFailure> failure;
    // A command the catalogue does not know: nothing is done but a line in the error log, and
    // the client keeps its connection.
    std::optional<QString> unknownCommand;
};

// The command catalogue of the office-test dispatch console: acts on one decoded message from a
// client and says what to answer, what to log and what follows. Knows nothing of sockets.
class OaCommands {
public:
    // `fieldCap`: the longest field accepted, in characters (0: no cap); the body is one field,
    // or the fields of the client tag for "EnterMode".
    OaCommands(const WorkMode& mode, const SchoolIdentity& school, int fieldCap = 0);

    // `withStudent`: the connection condition "只允許登入後連線" is on, so lines name the student.
    OaOutcome handle(const OaPeer& peer, const QString& text, bool withStudent) const;

    static QString keyinOnlyError() {
        return oawords::error() + QStringLiteral("僅接受 中文輸入模式連線");
    }
    static QString officeOnlyError() {
        return oawords::error() + QStringLiteral("僅接受 ZRB_OA 網路會考模式連線");
    }

private:
    void dispatch(OaPeer peer, const QString& text, bool withStudent, OaOutcome& outcome) const;
    void enterMode(OaPeer peer, const QString& body, bool withStudent, OaOutcome& outcome) const;
    // Throws ProtocolFailure::FieldTooLong for a field past the cap.
    void checkFieldCap(const OaMessage& message) const;

    const WorkMode& m_mode;
    const SchoolIdentity& m_school;
    int m_fieldCap;
};
