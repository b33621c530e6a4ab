/*
 * Maps the keywords a student PC sends to commands and reads their parameters, all from the one
 * catalogue below. framingRules wraps isCutShort into the framer's wait test, so a tail whose
 * fields are still arriving is held back. parse then splits a whole message at its first blank,
 * and fields, value and the number readers check the parts, throwing ProtocolFailure on anything
 * that does not fit.
 */
#include "wire/ControlMessage.h"

#include "store/TextCodec.h"
#include "wire/ProtocolFailure.h"

#include <cmath>

namespace {
// What a command reads from its parameters: a list split on `separator` with at least `fields`
// fields, or (separator 0) the parameters as one value. `truthAt`: the field that is a truth
// value (-1: none); a value cut short there is still arriving.
struct Entry {
    const char* keyword;
    ControlCommand command;
    char separator = 0;
    int fields = 0;
    int truthAt = -1;
};

// Entries left at their defaults have no list and no truth field; DisableZYSuccess reads its
// parameters as one value that is itself the truth value (truthAt 0).
const Entry kCatalogue[] = {
    {"CheckUserExit", ControlCommand::CheckUserExit},
    {"EnterMode", ControlCommand::EnterMode, ',', 11},
    {"ClientReadytoSendScore", ControlCommand::ClientReadytoSendScore, ',', 2, 1},
    {"ScoreSendFromClient", ControlCommand::ScoreSendFromClient, '|', 1},
    {"EndSendScore", ControlCommand::EndSendScore},
    {"FileSendedSucess", ControlCommand::FileSendedSucess},
    {"ClientRecivedFiled", ControlCommand::ClientRecivedFiled},
    {"UpdateState", ControlCommand::UpdateState, ',', 2},
    {"AskSchoolCod", ControlCommand::AskSchoolCod},
    {"DisableZYSuccess", ControlCommand::DisableZYSuccess, 0, 0, 0},
    {"SubtractScoreSuccess", ControlCommand::SubtractScoreSuccess},
    {"ClientSystemSet", ControlCommand::ClientSystemSet, ',', 6, 1},
    {"QUIT", ControlCommand::Quit},
};

// A linear search with letter case ignored; the first matching entry wins, and an empty or unknown
// keyword gives null.
const Entry* entryOf(const QString& keyword) {
    for (const Entry& entry : kCatalogue) {
        if (keyword.compare(QLatin1String(entry.keyword), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// A strict prefix of "true" or "false", the empty text included.
bool isCutTruth(const QString& text) {
    const QString value = text.trimmed();
    const auto cut = [&value](QLatin1String word) {
        // Only a strict prefix counts, so "tr" and "" are cut while "true" and "trues" are not.
        return value.size() < word.size() && word.startsWith(value, Qt::CaseInsensitive);
    };
    return cut(QLatin1String("true")) || cut(QLatin1String("false"));
}

// Finite numbers of a sensible size only: "nan", "inf" and "1e300" are not scores.
bool toNumber(const QString& text, double* value) {
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    // Parsing alone is not enough: isfinite rejects non-finite results, and the size check rejects
    // values such as 1e300.
    return ok && std::isfinite(*value) && std::fabs(*value) <= ControlMessage::kLargestNumber;
}

QString shown(const QString& text) {
    return text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
}
} // namespace

const QList<QByteArray>& ControlMessage::keywords() {
    static const QList<QByteArray> list = MessageRules::keywordsOf(kCatalogue);
    return list;
}

MessageRules ControlMessage::framingRules(std::shared_ptr<const TextCodec> codec,
                                          RecordFields recordFields) {
    return MessageRules(
        keywords(),
        [codec = std::move(codec), recordFields = std::move(recordFields)](const QByteArray& tail) {
            // Only a known head followed by a tail of a record's size is decoded and counted: a
            // connection that trickles other bytes costs no pass over its buffer at every quiet.
            if (tail.size() > kLongestWaitingTail || !MessageRules::opensWithHead(tail, keywords()))
                return false;
            // A tail that ends partway through a multi-byte character waits, whatever its fields
            // say.
            bool cutInCharacter = false;
            const QString text = codec->decode(tail, &cutInCharacter);
            return cutInCharacter || isCutShort(text, recordFields);
        });
}

// The first catalogue entry for the command decides; Unknown, which has no entry, gives 0.
qsizetype ControlMessage::fieldsRead(ControlCommand command) {
    for (const Entry& entry : kCatalogue) {
        if (entry.command == command)
            return entry.fields;
    }
    return 0;
}

// This is a separate list from the catalogue. ClientRecivedFiled and SubtractScoreSuccess are
// listed here although their entries have no separator, so fields() gives them their parameters as
// one value.
bool ControlMessage::readsParameters(ControlCommand command) {
    switch (command) {
    case ControlCommand::EnterMode:
    case ControlCommand::ClientReadytoSendScore:
    case ControlCommand::ScoreSendFromClient:
    case ControlCommand::ClientRecivedFiled:
    case ControlCommand::UpdateState:
    case ControlCommand::DisableZYSuccess:
    case ControlCommand::SubtractScoreSuccess:
    case ControlCommand::ClientSystemSet:
        return true;
    default:
        return false;
    }
}

bool ControlMessage::isCutShort(const QString& text, const RecordFields& recordFields) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    // The keyword lies between the bracket and the character before the blank: for "[EnterMode]
    // ..." the blank is at 11, and mid(1, 9) gives "EnterMode".
    const Entry* entry = entryOf(text.mid(1, blank - 2));
    if (!entry)
        return false;
    const QString parameters = text.mid(blank + 1);
    if (entry->separator == 0)
        return entry->truthAt == 0 && isCutTruth(parameters);
    const QStringList list = parameters.split(QLatin1Char(entry->separator));
    // For example, "[EnterMode] a,b" splits into 2 fields, fewer than the 11 EnterMode reads, so
    // the tail waits.
    if (list.size() < entry->fields)
        return true;
    // This applies only while the truth field is the last one received. "[ClientReadytoSendScore]
    // x,Tr" waits because "Tr" is cut, and so does "x," because an empty value is cut. "x,True" is
    // whole.
    if (entry->truthAt >= 0 && list.size() == entry->truthAt + 1 && isCutTruth(list.last()))
        return true;
    // When recordFields gives 0 for a record the console would refuse, no size is short, so the
    // record is taken as whole.
    return entry->command == ControlCommand::ScoreSendFromClient && recordFields &&
           list.size() < recordFields(list);
}

ControlMessage ControlMessage::parse(const QString& text, int fieldCap) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        throw ProtocolFailure{ProtocolFailure::MissingBlank,
                              QStringLiteral("訊息沒有空白分隔：%1").arg(shown(text))};
    ControlMessage message;
    const QString firstWord = text.left(blank);
    // The keyword is the first word without its brackets.
    if (firstWord.size() >= 2)
        message.keyword = firstWord.mid(1, firstWord.size() - 2);
    const Entry* entry = entryOf(message.keyword);
    // An unknown keyword still parses: command is Unknown and the keyword stays as sent.
    message.command = entry ? entry->command : ControlCommand::Unknown;
    message.parameters = text.mid(blank + 1);
    message.fieldCap = fieldCap;
    return message;
}

QStringList ControlMessage::fields() const {
    const Entry* entry = entryOf(keyword);
    if (!entry || entry->separator == 0)
        return {value()};
    return fields(QLatin1Char(entry->separator), entry->fields);
}

QStringList ControlMessage::fields(QChar separator, qsizetype needed) const {
    return split(parameters, separator, needed, fieldCap, keyword);
}

QString ControlMessage::value() const {
    if (fieldCap > 0 && parameters.size() > fieldCap)
        throw ProtocolFailure{ProtocolFailure::FieldTooLong,
                              QStringLiteral("%1 的內容有 %2 字，超過上限 %3 字")
                                  .arg(keyword)
                                  .arg(parameters.size())
                                  .arg(fieldCap)};
    return parameters;
}

QStringList ControlMessage::split(const QString& text, QChar separator, qsizetype needed,
                                  int fieldCap, const QString& what) {
    QStringList list = text.split(separator);
    if (list.size() < needed)
        throw ProtocolFailure{
            ProtocolFailure::TooFewFields,
            QStringLiteral("%1 需要 %2 個欄位，收到 %3 個").arg(what).arg(needed).arg(list.size())};
    for (qsizetype i = 0; fieldCap > 0 && i < list.size(); ++i) {
        if (list[i].size() > fieldCap)
            throw ProtocolFailure{ProtocolFailure::FieldTooLong,
                                  QStringLiteral("%1 第 %2 欄有 %3 字，超過上限 %4 字")
                                      .arg(what)
                                      .arg(i)
                                      .arg(list[i].size())
                                      .arg(fieldCap)};
    }
    return list;
}

bool ControlMessage::isNumber(const QString& text) {
    double value = 0;
    return toNumber(text, &value);
}

double ControlMessage::number(const QString& text, const QString& what) {
    double value = 0;
    if (!toNumber(text, &value))
        throw ProtocolFailure{ProtocolFailure::BadValue,
                              QStringLiteral("%1 不是數字：「%2」").arg(what, shown(text))};
    return value;
}

int ControlMessage::integer(const QString& text, const QString& what, int low, int high) {
    // The value is rounded before the range check, so "2.5" becomes 3 (halves round away from
    // zero), and "0.4" fails against a low of 1 as 0.
    const double value = std::round(number(text, what));
    if (value < low || value > high)
        throw ProtocolFailure{ProtocolFailure::BadValue,
                              QStringLiteral("%1 不在 %2 到 %3 之間：「%4」")
                                  .arg(what)
                                  .arg(low)
                                  .arg(high)
                                  .arg(shown(text))};
    return static_cast<int>(value);
}

bool ControlMessage::truth(const QString& text, const QString& what) {
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Any other text must pass as a number: "1" and "-2" are true, "0" is false, and "yes" throws
    // BadValue.
    double numeric = 0;
    if (!toNumber(value, &numeric))
        throw ProtocolFailure{ProtocolFailure::BadValue,
                              QStringLiteral("%1 不是真假值：「%2」").arg(what, shown(text))};
    return numeric != 0.0;
}
