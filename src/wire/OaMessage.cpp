#include "wire/OaMessage.h"

#include "core/WorkMode.h"
#include "store/TextCodec.h"
#include "wire/ProtocolFailure.h"

namespace {
struct Entry {
    const char* keyword;
    OaCommand command;
};

const Entry kCatalogue[] = {
    {"AskSchoolCod", OaCommand::AskSchoolCod},
    {"GetTestDataSuccess", OaCommand::GetTestDataSuccess},
    {"ComputerName", OaCommand::ComputerName},
    {"ConnectionMe", OaCommand::ConnectionMe},
    {"Message", OaCommand::Message},
    {"HOST", OaCommand::Host},
    {"EnterMode", OaCommand::EnterMode},
    {"QUIT", OaCommand::Quit},
};

OaCommand commandNamed(QStringView name) {
    for (const Entry& entry : kCatalogue) {
        if (name.compare(QLatin1String(entry.keyword), Qt::CaseInsensitive) == 0)
            return entry.command;
    }
    return OaCommand::Unknown;
}

// The head without its first and last character ("[QUIT]"); a head that is the bare command
// ("QUIT") is taken as well.
OaCommand commandOf(const QString& head) {
    const OaCommand bracketed = head.size() < 2
                                    ? OaCommand::Unknown
                                    : commandNamed(QStringView(head).mid(1, head.size() - 2));
    return bracketed != OaCommand::Unknown ? bracketed : commandNamed(head);
}
// A mode cut before its end: a strict prefix of one of the two modes' names, the empty text
// included.
bool isCutMode(const QString& mode) {
    for (const QString& name : {WorkMode::office(), WorkMode::typing()}) {
        if (mode.size() < name.size() && name.startsWith(mode))
            return true;
    }
    return false;
}
} // namespace

const QList<QByteArray>& OaMessage::keywords() {
    static const QList<QByteArray> list = MessageRules::keywordsOf(kCatalogue);
    return list;
}

MessageRules OaMessage::framingRules(std::shared_ptr<const TextCodec> codec) {
    return MessageRules(keywords(), [codec = std::move(codec)](const QByteArray& tail) {
        // Only a known head followed by a tail of a message's size is decoded: a connection that
        // trickles other bytes costs no pass over its buffer at every quiet time.
        if (tail.size() > kLongestWaitingTail || !MessageRules::opensWithHead(tail, keywords()))
            return false;
        bool cutInCharacter = false;
        const QString text = codec->decode(tail, &cutInCharacter);
        return cutInCharacter || isCutShort(text);
    });
}

bool OaMessage::isCutShort(const QString& text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    const QString body = text.mid(blank + 1);
    switch (commandOf(text.left(blank))) {
    case OaCommand::Message:
    case OaCommand::Host:
        return !body.contains(QLatin1Char(':'));
    case OaCommand::EnterMode: {
        return !body.contains(QLatin1Char(',')) && isCutMode(body);
    }
    case OaCommand::GetTestDataSuccess:
    case OaCommand::ComputerName:
        return body.isEmpty();
    default:
        return false;
    }
}

OaMessage OaMessage::parse(const QString& text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        throw ProtocolFailure{ProtocolFailure::MissingBlank,
                              QStringLiteral("訊息沒有空白分隔：%1").arg(text.left(80))};
    OaMessage message;
    message.head = text.left(blank);
    message.command = commandOf(message.head);
    message.body = text.mid(blank + 1);
    return message;
}
