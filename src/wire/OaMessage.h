#pragma once

#include "wire/MessageRules.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class TextCodec;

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

    // The longest tail that may still wait for its rest, in bytes; a longer one is complete
    // after the quiet time.
    static constexpr qsizetype kLongestWaitingTail = 32 * 1024;

    // The office-test socket's framing: its keywords, and a tail waits for more bytes while it
    // ends inside a character or is cut short (isCutShort, on the tail decoded with the wire
    // codec).
    static MessageRules framingRules(std::shared_ptr<const TextCodec> codec);
    // Whether `text` cannot be a whole message yet: a "Message" or "HOST" body without its ":",
    // an "EnterMode" without a tag whose mode is still a strict prefix of a mode's name, an empty
    // paper number or computer name. A client tag of any length is whole: "mode, optionally a
    // tag" is all the message promises.
    static bool isCutShort(const QString& text);

    static OaMessage parse(const QString& text);

    OaCommand command = OaCommand::Unknown;
    QString head; // as sent, brackets included
    QString body;
};
