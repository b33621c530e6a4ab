/*
 * Turns the "|"-separated fields of a score message into a Record and files it. check and
 * checkReturnedTest pick a Layout, the static description of one record kind, through layoutFor
 * and the console's WorkMode. They convert each listed field with valueOf and throw
 * ProtocolFailure on bad input, writing nothing. storeInPassBatch later writes a list of such
 * records, each under its own savepoint, through CollectionTables::fileScore, then marks the
 * sending PC's row in StudentPcTable for typing records. fieldsNeeded tells a reader of a partial
 * message how many fields to wait for before check can decide.
 */
#include "records/ScoreFiling.h"

#include "core/WorkMode.h"
#include "records/CollectionTables.h"
#include "records/StudentPcTable.h"
#include "store/RelaxedSync.h"
#include "store/Sql.h"
#include "wire/ControlMessage.h"
#include "wire/ProtocolFailure.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <vector>

namespace {
// Chooses how valueOf converts one column's field. Only Number binds a parsed number; the checking
// kinds bind the text as sent once it passes.
enum class Value {
    Text,         // the field as sent
    Required,     // the field as sent, which must not be empty
    Number,       // must be a number; stored as one
    NumberOrZero, // the field when it is a number, else "0"
    Points,       // must be a number from 0 to kMostPoints; stored as sent
    Date,         // must be a calendar date (a time of day may follow); stored as sent
    Now,          // the console's date and time of receipt
};

// The most an office-test score field may hold: a paper's points, with room to spare.
constexpr double kMostPoints = 1000;

// field indexes the split message. It is -1 only for Now columns, which valueOf answers before
// reading any field.
struct Column {
    const char* name;
    int field;
    Value value = Value::Text;
};

} // namespace

// Where each field of one kind of record goes. The key columns find the student's earlier row.
struct ScoreFiling::Layout {
    const char* table;
    // The fewest fields check accepts, and for strict layouts the exact count. Every field index
    // in columns and key must be below it.
    int fieldCount;
    std::vector<Column> columns;
    std::vector<Column> key;
    // Typing records carry a score and error rate that write copies into the PC's Survora row.
    // test decides which field indexes checkedRecord reads them from.
    bool typing;
    bool test;
    // Office-test records are checked whole: exactly their field count, no control characters.
    bool strict = false;

    // Built once, on first use.
    const QStringList& columnNames() const {
        // Filled on the first call and reused after, which is why the caches below are mutable.
        // The order follows columns, as the values in Record do.
        if (m_columnNames.isEmpty())
            m_columnNames = namesOf(columns);
        return m_columnNames;
    }
    const QStringList& keyNames() const {
        if (m_keyNames.isEmpty())
            m_keyNames = namesOf(key);
        return m_keyNames;
    }

    mutable QStringList m_columnNames{};
    mutable QStringList m_keyNames{};

    static QStringList namesOf(const std::vector<Column>& list) {
        QStringList names;
        for (const Column& column : list)
            names << QLatin1String(column.name);
        return names;
    }
};

namespace {
using Layout = ScoreFiling::Layout;

// 21 fields, with 8 unused. Fields 0 and 1 are the mode and kind that check reads. A student's
// earlier row is the one with the same ID, Tno and LocalHostName.
const Layout kTypingPractice{"Temp_Homescore",
                             21,
                             {{"ID", 2},
                              {"StuName", 3},
                              {"Topic", 4},
                              {"Tno", 5},
                              {"Keyin", 6},
                              {"UseTime", 7},
                              {"SubtractScore", 9},
                              {"TotalChr", 10},
                              {"RightChr", 12},
                              {"ErrChr", 13},
                              {"ErrPercen", 14},
                              {"Average", 15, Value::Number},
                              {"TestDate", 11},
                              {"ErWords", 16},
                              {"UploadDay", -1, Value::Now},
                              {"LocalHostName", 17},
                              {"ClassNameB", 18},
                              {"ClassNum", 19, Value::Number},
                              {"ClassName", 20}},
                             {{"ID", 2}, {"Tno", 5}, {"LocalHostName", 17}},
                             true,
                             false};

// Also used for tests returned on the file socket. Score (12) and Err (13) feed the PC mark.
// SubtractScore becomes "0" when it is not a number, for example "".
const Layout kTypingTest{"Temp_TestScore_Collection",
                         19,
                         {{"ID", 2},
                          {"StuName", 3},
                          {"TestNum", 4},
                          {"Tno", 5},
                          {"Keyin", 6},
                          {"Score1", 7},
                          {"Err1", 8},
                          {"Score2", 9},
                          {"Err2", 10},
                          {"TestDay", 11},
                          {"Score", 12, Value::Number},
                          {"Err", 13},
                          {"SubtractScore", 14, Value::NumberOrZero},
                          {"ErWords1", 15},
                          {"Erwords2", 16},
                          {"UploadDay", -1, Value::Now},
                          {"LocalHostName", 17},
                          {"TestNumB", 18}},
                         {{"ID", 2}, {"Tno", 5}, {"LocalHostName", 17}},
                         true,
                         true};

// Office records are keyed by ID, LocalHostName and TestDay, so the same student on the same PC
// and day overwrites the earlier row. The trailing true sets strict.
const Layout kOaPractice{"Temp_STD_SCORE_Collection",
                         13,
                         {{"ID", 2, Value::Required},
                          {"StuName", 3, Value::Required},
                          {"AP", 4},
                          {"FileNum", 5},
                          {"FinalScore", 6, Value::Points},
                          {"SourceScore", 7, Value::Points},
                          {"TotalScore", 8, Value::Points},
                          {"Topic", 9},
                          {"TestDay", 11, Value::Date},
                          {"UploadDay", -1, Value::Now},
                          {"LocalHostName", 10},
                          {"ClassNameB", 12}},
                         {{"ID", 2}, {"LocalHostName", 10}, {"TestDay", 11}},
                         false,
                         false,
                         true};

const Layout kOaTest{"Temp_STD_TestScore_Collection",
                     14,
                     {{"ID", 2, Value::Required},
                      {"StuName", 3, Value::Required},
                      {"AP", 4},
                      {"TopicNum", 5},
                      {"FileNum", 6},
                      {"FinalScore", 7, Value::Points},
                      {"SourceScore", 8, Value::Points},
                      {"TotalScore", 9, Value::Points},
                      {"Score", 10, Value::Points},
                      {"TestDay", 11, Value::Date},
                      {"UploadDay", -1, Value::Now},
                      {"LocalHostName", 12},
                      {"ClassNameB", 13}},
                     {{"ID", 2}, {"LocalHostName", 12}, {"TestDay", 11}},
                     false,
                     true,
                     true};

// fields[0] must equal one of these exactly, case included, while the kind in fields[1] is
// compared without case.
const QString kTypingMode = QStringLiteral("OA_Keyin");
const QString kOaMode = QStringLiteral("OA_CAI");

bool kindIs(const QString& kind, const char* expected) {
    return kind.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// The layout of the collection now running, when the record's kind belongs to it. Typing
// records follow the console's collection flag whatever their label says; the
// ClientReadytoSendScore handshake keeps practice and test apart.
const Layout* layoutFor(const WorkMode& mode, const QString& kind) {
    if (mode.workMode == kTypingMode) {
        if (!kindIs(kind, "TrainScore") && !kindIs(kind, "TestScore"))
            return nullptr;
        // For example, typing mode with testMode set files a "TrainScore" record into
        // Temp_TestScore_Collection.
        return mode.testMode ? &kTypingTest : &kTypingPractice;
    }
    // Office mode takes one kind per sub-mode: "TrainScore" under OA_Train, "NetWorkScore" under
    // OA_Test. Any other pairing is refused.
    if (mode.workMode == kOaMode) {
        if (mode.subMode == QLatin1String("OA_Train") && kindIs(kind, "TrainScore"))
            return &kOaPractice;
        if (mode.subMode == QLatin1String("OA_Test") && kindIs(kind, "NetWorkScore"))
            return &kOaTest;
    }
    return nullptr;
}

// Throws a BadValue failure naming the column and the reason, with at most 80 characters of the
// offending text.
[[noreturn]] void refuse(const Column& column, const QString& text, const QString& why) {
    throw ProtocolFailure{
        ProtocolFailure::BadValue,
        QStringLiteral("%1 %2：「%3」").arg(QLatin1String(column.name), why, text.left(80))};
}

// A calendar date as the clients write it: year, month and day with "/", "-" or "." between
// them (a three-digit year counts from the Republic's first year), then perhaps a time of day.
bool isDate(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{3,4})[/.-](\\d{1,2})[/"
                       ".-](\\d{1,2})(\\s+(上午|下午)?\\s*\\d{1,2}:\\d{2}(:\\d{2})?)?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    int year = match.captured(1).toInt();
    // "112/3/5" gives year 2023 and passes. "2024-02-30" matches the pattern, but QDate rejects
    // it. A four-digit year is taken as written.
    if (match.captured(1).size() == 3)
        year += 1911;
    return QDate(year, match.captured(2).toInt(), match.captured(3).toInt()).isValid();
}

QVariant valueOf(const Column& column, const QStringList& fields, const QString& now) {
    switch (column.value) {
    // Now must be answered before any fields[column.field] read, since its field index is -1.
    case Value::Now:
        return now;
    case Value::Number:
        return ControlMessage::number(fields[column.field], QLatin1String(column.name));
    case Value::NumberOrZero:
        // A numeric field is kept as the text sent, not converted.
        return ControlMessage::isNumber(fields[column.field]) ? fields[column.field]
                                                              : QStringLiteral("0");
    case Value::Points: {
        const double points =
            ControlMessage::number(fields[column.field], QLatin1String(column.name));
        // "1200" or "-1" is refused. "1000" passes and is stored as the text sent.
        if (points < 0 || points > kMostPoints)
            refuse(column, fields[column.field],
                   QStringLiteral("不在 0 到 %1 之間").arg(kMostPoints));
        break;
    }
    case Value::Date:
        if (!isDate(fields[column.field]))
            refuse(column, fields[column.field], QStringLiteral("不是日期"));
        break;
    case Value::Required:
        // A field of spaces counts as empty; when the field passes, the untrimmed text is stored.
        if (fields[column.field].trimmed().isEmpty())
            refuse(column, fields[column.field], QStringLiteral("不得空白"));
        break;
    case Value::Text:
        break;
    }
    // Never bind a null string: an empty field is stored as an empty text.
    return fields[column.field].isNull() ? QStringLiteral("") : fields[column.field];
}
} // namespace

// Holds references, so mode and pcs must outlive this object. A later change to the WorkMode
// applies to the next check.
ScoreFiling::ScoreFiling(const WorkMode& mode, StudentPcTable& pcs) : m_mode(mode), m_pcs(pcs) {}

// In typing mode "tes" is a strict beginning of "TestScore", so it counts as cut. "TestScore"
// itself does not, being full length. "Net" counts only under OA_Test.
bool ScoreFiling::isCutKind(const QString& kind) const {
    for (const char* name : {"TrainScore", "TestScore", "NetWorkScore"}) {
        const QLatin1String whole(name);
        if (kind.size() < whole.size() && whole.startsWith(kind, Qt::CaseInsensitive) &&
            layoutFor(m_mode, whole))
            return true;
    }
    return false;
}

// The reply is the wrongScoreKind control word plus a message chosen by the console's mode. An
// unknown mode is named inside the message.
QString ScoreFiling::refusal(const QString& workMode) {
    if (workMode == kOaMode)
        return controlwords::wrongScoreKind() +
               QStringLiteral("傳送成績錯誤，目前教師僅收集ZAZID成績，請繳交此類成績");
    if (workMode == kTypingMode)
        return controlwords::wrongScoreKind() +
               QStringLiteral("傳送成績錯誤，目前教師僅收集輸入類成績，請繳交此類成績");
    return controlwords::wrongScoreKind() + QStringLiteral("傳送成績錯誤，目前教師僅收集「") +
           workMode + QStringLiteral(" 」成績") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("教師端無法判別學生電腦傳送的成績類別");
}

bool ScoreFiling::Record::marksPc() const {
    return layout && layout->typing;
}

// In typing test mode: ["OA_Keyin"] gives 2; ["OA_Keyin", "Tes"] gives 3, so the caller waits for
// a field after the kind; ["OA_Keyin", "TestScore"] gives 19; ["OA_CAI", "TestScore"] gives 0.
qsizetype ScoreFiling::fieldsNeeded(const QStringList& fields) const {
    if (fields.size() < 2)
        return 2;
    // A kind still arriving ("Tes" of "TestScore") is not yet one the console refuses.
    if (fields.size() == 2 && isCutKind(fields[1]))
        return 3;
    const Layout* layout = fields[0] == m_mode.workMode ? layoutFor(m_mode, fields[1]) : nullptr;
    return layout ? layout->fieldCount : 0;
}

qsizetype ScoreFiling::returnedTestFields() {
    return kTypingTest.fieldCount;
}

std::optional<ScoreFiling::Record> ScoreFiling::check(const QString& ip, const QStringList& fields,
                                                      QString* refused) const {
    // The mode test comes first, so a message of another mode, even one with a single field, is
    // refused by reply rather than thrown.
    if (fields.value(0) != m_mode.workMode) {
        *refused = refusal(m_mode.workMode);
        return std::nullopt;
    }
    if (fields.size() < 2)
        throw ProtocolFailure{ProtocolFailure::TooFewFields,
                              QStringLiteral("成績資料只有 %1 個欄位").arg(fields.size())};
    const Layout* layout = layoutFor(m_mode, fields[1]);
    if (!layout) {
        *refused = refusal(m_mode.workMode);
        return std::nullopt;
    }
    // Typing layouts ignore fields beyond fieldCount. Only strict layouts refuse them below.
    if (fields.size() < layout->fieldCount)
        throw ProtocolFailure{ProtocolFailure::TooFewFields,
                              QStringLiteral("%1 成績資料需要 %2 個欄位，收到 %3 個")
                                  .arg(fields[1])
                                  .arg(layout->fieldCount)
                                  .arg(fields.size())};
    if (layout->strict) {
        if (fields.size() > layout->fieldCount)
            throw ProtocolFailure{ProtocolFailure::BadValue,
                                  QStringLiteral("%1 成績資料應有 %2 個欄位，收到 %3 個")
                                      .arg(fields[1])
                                      .arg(layout->fieldCount)
                                      .arg(fields.size())};
        for (const QString& field : fields) {
            for (const QChar c : field) {
                // Other_Control covers characters such as tab, CR and LF inside a field.
                if (c.category() == QChar::Other_Control)
                    throw ProtocolFailure{ProtocolFailure::BadValue,
                                          QStringLiteral("%1 成績資料含有控制字元").arg(fields[1])};
            }
        }
    }

    return checkedRecord(*layout, ip, fields);
}

// Has no mode check and always uses kTypingTest, so it files whatever collection runs. stuName and
// hostName go into a new Survora row when the PC has none.
ScoreFiling::Record ScoreFiling::checkReturnedTest(const QString& ip,
                                                   const QStringList& fields) const {
    if (fields.size() < kTypingTest.fieldCount)
        throw ProtocolFailure{ProtocolFailure::TooFewFields,
                              QStringLiteral("測驗成績欄位不足：%1 欄，應有 %2 欄")
                                  .arg(fields.size())
                                  .arg(kTypingTest.fieldCount)};
    Record checked = checkedRecord(kTypingTest, ip, fields);
    checked.returned = true;
    checked.stuName = fields[3];
    checked.hostName = fields[17];
    return checked;
}

ScoreFiling::Record ScoreFiling::checkedRecord(const Layout& layout, const QString& ip,
                                               const QStringList& fields) {
    Record checked;
    checked.layout = &layout;
    checked.ip = ip;
    // Taken once, so every Now column of the record holds the same time. Key values also go
    // through valueOf, so a key field must pass the same checks as a column.
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const Column& column : layout.columns)
        checked.columnValues << valueOf(column, fields, now);
    for (const Column& column : layout.key)
        checked.keyValues << valueOf(column, fields, now);
    // The mark values are parsed again from the raw fields: a test takes Score (12) and Err (13),
    // practice takes Average (15) and ErrPercen (14). These go through ControlMessage::number even
    // where their columns store text.
    if (layout.typing) {
        checked.markScore =
            ControlMessage::number(fields[layout.test ? 12 : 15], QStringLiteral("score"));
        checked.markErr =
            ControlMessage::number(fields[layout.test ? 13 : 14], QStringLiteral("Err"));
        if (layout.test) {
            checked.testNum = fields[4];
            checked.id = fields[2];
            checked.tno = fields[5];
        }
    }
    return checked;
}

void ScoreFiling::write(const Record& record) {
    const Layout& layout = *record.layout;
    // Names come from the layout's cached lists, so CollectionTables finds the same statement key
    // for every record of one layout.
    CollectionTables::fileScore({QLatin1String(layout.table), layout.columnNames(),
                                 record.columnValues, layout.keyNames(), record.keyValues});
    // At most one mark per record, tried in order: a returned test, then a typing test, then
    // typing practice. Office records mark no PC, which agrees with marksPc.
    if (record.returned)
        m_pcs.markReturnedTestScore(record.ip,
                                    {record.markScore, record.markErr, record.testNum, record.id,
                                     record.tno, record.stuName, record.hostName});
    else if (layout.typing && layout.test)
        m_pcs.markTestScore(record.ip, record.markScore, record.markErr, record.testNum, record.id,
                            record.tno);
    else if (layout.typing)
        m_pcs.markPracticeScore(record.ip, record.markScore, record.markErr);
}

QList<std::optional<ProtocolFailure>> ScoreFiling::writeEach(const QList<Record>& records) {
    QList<std::optional<ProtocolFailure>> results;
    for (const Record& record : records) {
        // The savepoint name is reused for every record. Each savepoint is released before the
        // next opens, so they never nest.
        Sql::exec(QStringLiteral("SAVEPOINT score_record"));
        try {
            write(record);
            results << std::nullopt;
        } catch (const SqlError& error) {
            // A full disk or a lock may have ended the whole transaction: all of it waits.
            if (error.storage() != SqlError::Storage::None)
                throw;
            // Undo this record only; the others of the transaction stay.
            Sql::exec(QStringLiteral("ROLLBACK TO score_record"));
            results << ProtocolFailure::statement(error);
        }
        // ROLLBACK TO leaves the savepoint open, so RELEASE runs after both paths. It is skipped
        // only when the error was rethrown.
        Sql::exec(QStringLiteral("RELEASE score_record"));
    }
    return results;
}

namespace {
// The transaction itself broke: nothing of it is kept.
QList<std::optional<ProtocolFailure>> allFailed(qsizetype count, const SqlError& error) {
    // Three records and a failed commit give three copies of the same failure.
    Sql::rollback();
    return QList<std::optional<ProtocolFailure>>(count, ProtocolFailure::statement(error));
}
} // namespace

QList<std::optional<ProtocolFailure>> ScoreFiling::storeInPassBatch(const QList<Record>& records) {
    try {
        QList<std::optional<ProtocolFailure>> results;
        {
            // The RelaxedSync guard spans only the writes; its block ends before Sql::endPassBatch
            // is called.
            const RelaxedSync relaxed;
            results = writeEach(records);
        }
        Sql::endPassBatch();
        return results;
    } catch (const SqlError& error) {
        // Catches a storage error rethrown by writeEach as well as a failing endPassBatch. Both
        // discard the whole transaction.
        return allFailed(records.size(), error);
    }
}
