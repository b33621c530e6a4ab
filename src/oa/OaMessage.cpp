#include "OaMessage.h"

#include "monitor/ProtocolFailure.h"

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

// Linear search through the catalogue, ignoring letter case; a name that matches no entry is
// Unknown.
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
    // A head shorter than two characters has no inner part. "[quit]" gives "quit", which is Quit;
    // "QUIT" gives the inner "UI", which is unknown, so the whole head is tried next and matches
    // Quit. "[quit" matches neither way and stays Unknown.
    const OaCommand bracketed = head.size() < 2
                                    ? OaCommand::Unknown
                                    : commandNamed(QStringView(head).mid(1, head.size() - 2));
    return bracketed != OaCommand::Unknown ? bracketed : commandNamed(head);
}
} // namespace

const QList<QByteArray>& OaMessage::keywords() {
    // Built once, on first use, in catalogue order.
    static const QList<QByteArray> list = [] {
        QList<QByteArray> all;
        for (const Entry& entry : kCatalogue)
            all.append(QByteArray(entry.keyword));
        return all;
    }();
    return list;
}

OaMessage OaMessage::parse(const QString& text) {
    // Only the first blank splits the text: "[Message] a b" gives the body "a b", and "[QUIT] "
    // gives an empty body. A text without a blank throws, and the error quotes at most its first
    // 80 characters.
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
