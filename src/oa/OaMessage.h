#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Commands an office-test client sends to the dispatch console.
enum class OaCommand {
    AskSchoolCod,
    GetTestDataSuccess,
    ComputerName,
    ConnectionMe,
    Message,
    Host,
    EnterMode,
    Quit,
    Unknown,
};

// One message of the office-test protocol, "[Command] body": the head is everything before the
// first blank, the command the head without its first and last character (any letter case), the
// body everything after the blank. A head that is a bare command ("QUIT") counts as that
// command too. Parsing is total: a message without a blank throws ProtocolFailure.
class OaMessage {
public:
    // The commands as spelt on the wire, without brackets; the framer cuts a message where
    // "[" + one of them + "]" begins.
    static const QList<QByteArray>& keywords();

    static OaMessage parse(const QString& text);

    OaCommand command = OaCommand::Unknown;
    QString head; // as sent, brackets included
    QString body;
};
