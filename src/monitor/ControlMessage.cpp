/*
 * Parses control messages of the form "[Keyword] parameters" and reads their fields. A fixed
 * catalogue pairs each wire keyword with a ControlCommand; it feeds the framer's keyword list and
 * resolves parsed keywords case-insensitively. parse() only splits the text and classifies it,
 * while fields(), number() and truth() check parameters when asked. They throw ProtocolFailure
 * with a message quoting at most 80 characters of the offending text.
 */
#include "ControlMessage.h"

#include "ProtocolFailure.h"

#include <cmath>

namespace {
struct Entry {
    const char* keyword;
    ControlCommand command;
};

// keywords() returns the wire spellings in this table's order.
const Entry kCatalogue[] = {
    {"CheckUserExit", ControlCommand::CheckUserExit},
    {"EnterMode", ControlCommand::EnterMode},
    {"ClientReadytoSendScore", ControlCommand::ClientReadytoSendScore},
    {"ScoreSendFromClient", ControlCommand::ScoreSendFromClient},
    {"EndSendScore", ControlCommand::EndSendScore},
    {"FileSendedSucess", ControlCommand::FileSendedSucess},
    {"ClientRecivedFiled", ControlCommand::ClientRecivedFiled},
    {"UpdateState", ControlCommand::UpdateState},
    {"AskSchoolCod", ControlCommand::AskSchoolCod},
    {"DisableZYSuccess", ControlCommand::DisableZYSuccess},
    {"SubtractScoreSuccess", ControlCommand::SubtractScoreSuccess},
    {"ClientSystemSet", ControlCommand::ClientSystemSet},
    {"QUIT", ControlCommand::Quit},
};

// A linear, case-insensitive search. Unknown keywords map to Unknown instead of throwing, so parse
// never rejects a message for its keyword.
ControlCommand commandOf(const QString& keyword) {
    for (const Entry& entry : kCatalogue) {
        if (keyword.compare(QLatin1String(entry.keyword), Qt::CaseInsensitive) == 0)
            return entry.command;
    }
    return ControlCommand::Unknown;
}
} // namespace

const QList<QByteArray>& ControlMessage::keywords() {
    // Built once, on the first call, as a function-local static.
    static const QList<QByteArray> list = [] {
        QList<QByteArray> all;
        for (const Entry& entry : kCatalogue)
            all.append(QByteArray(entry.keyword));
        return all;
    }();
    return list;
}

ControlMessage ControlMessage::parse(const QString& text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        throw ProtocolFailure{ProtocolFailure::MissingBlank,
                              QStringLiteral("訊息沒有空白分隔：%1").arg(text.left(80))};
    ControlMessage message;
    const QString firstWord = text.left(blank);
    // The keyword is the first word without its brackets.
    if (firstWord.size() >= 2)
        message.keyword = firstWord.mid(1, firstWord.size() - 2);
    message.command = commandOf(message.keyword);
    // Everything after the first blank, including any further blanks.
    message.parameters = text.mid(blank + 1);
    return message;
}

QStringList ControlMessage::fields(QChar separator, qsizetype needed) const {
    // split keeps empty parts, so "a,,b" split on ',' gives three fields and an empty text gives
    // one.
    QStringList list = parameters.split(separator);
    if (list.size() < needed)
        throw ProtocolFailure{ProtocolFailure::TooFewFields,
                              QStringLiteral("%1 需要 %2 個欄位，收到 %3 個")
                                  .arg(keyword)
                                  .arg(needed)
                                  .arg(list.size())};
    return list;
}

namespace {
// Finite numbers only: "nan" and "inf" are not scores.
bool toNumber(const QString& text, double* value) {
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    // Example: " 85.5 " gives 85.5 and true, while "inf" converts but fails the finiteness check.
    return ok && std::isfinite(*value);
}
} // namespace

bool ControlMessage::isNumber(const QString& text) {
    double value = 0;
    return toNumber(text, &value);
}

double ControlMessage::number(const QString& text, const QString& what) {
    double value = 0;
    if (!toNumber(text, &value))
        throw ProtocolFailure{ProtocolFailure::BadValue,
                              QStringLiteral("%1 不是數字：「%2」").arg(what, text.left(80))};
    return value;
}

bool ControlMessage::truth(const QString& text, const QString& what) {
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Example: "1" and "-2" are true, and "0" and "0.0" are false; "yes" throws BadValue.
    double numeric = 0;
    if (!toNumber(value, &numeric))
        throw ProtocolFailure{ProtocolFailure::BadValue,
                              QStringLiteral("%1 不是真假值：「%2」").arg(what, text.left(80))};
    return numeric != 0.0;
}
