/*
 * Copies score rows read from a temporary collection table into the permanent TestScore_Collection
 * or Chn_Homescore table, all in one transaction. A Plan built from the request keeps the columns
 * the subject uses and prepares the insert, update and lookup statements. importRow then does one
 * of three things: it inserts a new score, replaces a stored score only when the new one is
 * higher, or lists the row as a duplicate. Duplicates go to a report file before the transaction
 * ends, and that file is removed when a database error ends the import.
 */
#include "ScoreImport.h"

#include "DuplicatesFile.h"
#include "shell/TypingSubjects.h"
#include "store/Sql.h"

#include <QDir>
#include <QFile>

#include <span>
#include <vector>

namespace {
// The subjects a column is written for.
enum Subjects : unsigned {
    // Each subject is one bit, so a column's `subjects` mask can name several. subjectBit returns
    // 0 for any other code, and refusal turns that code away before a Plan exists.
    kChinese = 1,
    kEnglish = 2,
    kNumeric = 4,
    kJapanese = 8,
    kAll = kChinese | kEnglish | kNumeric | kJapanese,
    // English scores carry no error figures.
    kWithErrors = kChinese | kNumeric | kJapanese,
    // Character input has a deduction standard and lists the wrong characters.
    kCharacters = kChinese | kJapanese,
};

// Where a column's value comes from: the source row, the request's label, or the subject name from
// practiceSubject.
enum class From { Row, Label, Subject };

// Brace lists fill the fields in order. So {"Err1", "Err1", kWithErrors} only narrows the
// subjects, and leaves From::Row and both flags false.
struct Column {
    const char* target;
    const char* source; // the temporary table's column when `from` is Row
    unsigned subjects = kAll;
    From from = From::Row;
    bool number = false;      // written as a number (NULL when missing), compared by value
    bool newRowsOnly = false; // left as stored when a better score replaces a row
};

// Targets are the permanent table's columns, in the order the insert lists them. For English,
// Err1, Err2, err, SubtractScore and both ErWords columns drop out.
const Column kTestColumns[] = {
    {"StuName", "StuName"},
    {"TestNum", "TestNum"},
    {"Tno", "Tno"},
    {"Score1", "Score1"},
    {"Score2", "Score2"},
    {"Err1", "Err1", kWithErrors},
    {"Err2", "Err2", kWithErrors},
    {"score", "Score", kAll, From::Row, true},
    {"err", "Err", kWithErrors},
    {"SubtractScore", "SubtractScore", kCharacters},
    {"Keyin", "Keyin"},
    {"TestDay", "TestDay"},
    {"UploadDay", "UploadDay"},
    {"ID", "ID"},
    {"localhostName", "LocalHostName"},
    {"ErWords1", "ErWords1", kCharacters},
    {"ErWords2", "Erwords2", kCharacters},
    {"Serial", nullptr, kAll, From::Label},
};

// localhostName and ErWords are written only for a new row, so a replacing score keeps the stored
// values.
const Column kPracticeColumns[] = {
    {"Subject", nullptr, kAll, From::Subject},
    {"StuName", "StuName"},
    {"ID", "ID"},
    {"Tno", "Tno"},
    {"TotalChr", "TotalChr"},
    {"ErrWord", "ErrChr"},
    {"rightword", "RightChr"},
    {"errpercent", "ErrPercen", kWithErrors},
    {"Average", "Average", kAll, From::Row, true},
    {"SubtractScore", "SubtractScore", kCharacters},
    {"Keyin", "Keyin"},
    {"UseTime", "UseTime"},
    {"Topic", "Topic"},
    {"TestDay", "TestDate"},
    {"UploadDay", "UploadDay"},
    {"localhostName", "LocalHostName", kAll, From::Row, false, true},
    {"ErWords", "ErWords", kCharacters, From::Row, false, true},
    {"Serial", nullptr, kAll, From::Label},
};

unsigned subjectBit(const QString& code) {
    if (code == QLatin1String("CHN"))
        return kChinese;
    if (code == QLatin1String("ENG"))
        return kEnglish;
    if (code == QLatin1String("NUM"))
        return kNumeric;
    if (code == QLatin1String("JPN"))
        return kJapanese;
    return 0;
}

// Only these three types count as numbers already; anything else, such as a string, is parsed in
// number().
bool isNumber(const QVariant& value) {
    const int type = value.metaType().id();
    return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
}

// A value as the permanent table's text columns take it: a missing value is an empty text.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A score as a number; nullopt when it is missing or not a number.
std::optional<double> number(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    if (isNumber(value))
        return value.toDouble();
    // A text score is trimmed and then parsed, so " 72.5 " gives 72.5 and "abc" gives nullopt.
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

// What one import writes and how it reports duplicates, for its mode and subject.
class Plan {
public:
    Plan(const ScoreImport::Request& request, const SqlRows& rows)
        : m_request(request), m_rows(rows), m_code(request.subject.trimmed().toUpper()) {
        const unsigned subject = subjectBit(m_code);
        const auto columns = request.testMode ? std::span<const Column>(kTestColumns)
                                              : std::span<const Column>(kPracticeColumns);
        // Only columns whose mask holds the subject bit are kept. m_columns fixes the order that
        // the insert, the update and values() all follow.
        for (const Column& column : columns) {
            if (column.subjects & subject)
                m_columns.push_back(column);
        }
        m_table = request.testMode ? QStringLiteral("TestScore_Collection")
                                   : QStringLiteral("Chn_Homescore");
        QStringList targets;
        QStringList updated;
        for (const Column& column : m_columns) {
            targets << QLatin1String(column.target);
            if (!column.newRowsOnly)
                updated << QLatin1String(column.target) + QStringLiteral(" = ?");
        }
        m_insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(m_table, targets.join(QStringLiteral(", ")),
                     QStringList(targets.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        // The update's placeholders are the kept columns minus the newRowsOnly ones, which is the
        // list values(row, true) produces, followed by the rowid appended in importRow.
        m_update = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                       .arg(m_table, updated.join(QStringLiteral(", ")));
        // A test seat number is matched in every session; a practice score within its batch.
        m_find = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE StuName = ? AND ID = ? AND %3 = ? "
                                "AND %4 ORDER BY rowid LIMIT 1")
                     .arg(request.testMode ? QStringLiteral("score") : QStringLiteral("Average"),
                          m_table,
                          request.testMode ? QStringLiteral("TestNum") : QStringLiteral("Serial"),
                          TypingSubjects::condition(m_code));
        // The incoming score's column; it is compared with the stored score, which the lookup
        // returns as its second field.
        m_score = rows.columnIndex(request.testMode ? QStringLiteral("Score")
                                                    : QStringLiteral("Average"));
    }

    const QString& table() const { return m_table; }

    void importRow(int row, ScoreImport::Result& result, QStringList& duplicateLines) {
        // The key binds in the lookup's placeholder order: StuName, ID, then TestNum (test) or the
        // request's label matched against Serial (practice), then the subject condition's values.
        QVariantList key{text(value(row, "StuName")), text(value(row, "ID")),
                         m_request.testMode ? text(value(row, "TestNum")) : m_request.label};
        key << TypingSubjects::values(m_code);
        // Rows written earlier in this same transaction are found too, so a row repeated within
        // one import is weighed like a stored one.
        const std::optional<QVariantList> stored = Sql::firstRow(m_find, key);
        if (!stored) {
            Sql::exec(m_insert, values(row, false));
            ++result.imported;
            return;
        }
        // A missing or non-numeric score counts as 0 on either side.
        const double newScore = number(m_rows.value(row, m_score)).value_or(0);
        const double storedScore = number(stored->at(1)).value_or(0);
        // Only a strictly higher score replaces. With stored 85, a new 90 updates that row, while
        // a new 85, or a text that does not parse (read as 0), becomes a duplicate.
        if (newScore > storedScore) {
            Sql::exec(m_update, values(row, true) << stored->at(0));
            ++result.imported;
            return;
        }
        duplicateLines << duplicateLine(row);
        ++result.duplicates;
    }

    QString duplicateHeader() const {
        // Header and line both drop the error column for English. Their fields must stay in step:
        // six with errors in test mode, nine in practice mode.
        const bool errors = m_code != QLatin1String("ENG");
        if (m_request.testMode)
            return errors ? QStringLiteral("身分證字號,姓名,場次座號,試卷編號,覆核成績,覆核錯誤率")
                          : QStringLiteral("身分證字號,姓名,場次座號,試卷編號,覆核成績");
        return errors ? QStringLiteral("身分證字號,系級簡稱,座號,姓名,平均字數,錯誤率,試卷編號,"
                                       "測驗單元,梯次編號")
                      : QStringLiteral("身分證字號,系級簡稱,座號,姓名,平均字數,試卷編號,測驗單元,"
                                       "梯次編號");
    }

private:
    QVariant value(int row, const char* column) const {
        return m_rows.value(row, QLatin1String(column));
    }

    // Builds the bound values in m_columns order. Number columns take the parsed score or NULL.
    // Other columns take text, so a missing value is stored as an empty string.
    QVariantList values(int row, bool replacing) const {
        QVariantList values;
        for (const Column& column : m_columns) {
            if (replacing && column.newRowsOnly)
                continue;
            switch (column.from) {
            case From::Label:
                values << m_request.label;
                break;
            case From::Subject:
                values << ScoreImport::practiceSubject(m_code);
                break;
            case From::Row: {
                const QVariant source = value(row, column.source);
                if (!column.number)
                    values << text(source);
                else if (const std::optional<double> score = number(source))
                    values << *score;
                else
                    values << QVariant();
                break;
            }
            }
        }
        return values;
    }

    // Fields follow duplicateHeader, and the practice line ends with the request's label as the
    // batch.
    QString duplicateLine(int row) const {
        const bool errors = m_code != QLatin1String("ENG");
        QStringList fields;
        const auto add = [&](const char* column) {
            fields << text(value(row, column));
        };
        add("ID");
        if (m_request.testMode) {
            for (const char* column : {"StuName", "TestNum", "Tno", "Score"})
                add(column);
            if (errors)
                add("Err");
        } else {
            for (const char* column : {"ClassName", "ClassNum", "StuName", "Average"})
                add(column);
            if (errors)
                add("ErrPercen");
            add("Tno");
            add("Topic");
            fields << m_request.label;
        }
        return fields.join(QLatin1Char(','));
    }

    const ScoreImport::Request& m_request;
    const SqlRows& m_rows;
    QString m_code;
    std::vector<Column> m_columns;
    QString m_table;
    QString m_insert;
    QString m_update;
    QString m_find;
    int m_score = -1;
};
} // namespace

// Matches the trimmed, upper-cased code against the subject options and drops the last two
// characters of that option's caption. An unknown code gives an empty string.
QString ScoreImport::practiceSubject(const QString& subject) {
    for (const TypingSubjects::Option& option : TypingSubjects::options()) {
        // "中文輸入成績" is filed as "中文輸入".
        if (option.code == subject.trimmed().toUpper())
            return option.caption.chopped(2);
    }
    return QString();
}

// An unknown subject is refused here; otherwise the duplicates file decides, by mode and file
// label.
std::optional<QString> ScoreImport::refusal(const Request& request) {
    if (subjectBit(request.subject.trimmed().toUpper()) == 0)
        return QStringLiteral("請先選擇覆核科目");
    return DuplicatesFile::refusal(request.testMode, request.fileLabel);
}

ScoreImport::Result ScoreImport::run(const Request& request, const SqlRows& rows) {
    // The refusal is checked again here. A caller that skipped it still gets a Failure rather than
    // a Plan with no columns.
    if (const std::optional<QString> refused = refusal(request))
        throw Failure{*refused};
    Plan plan(request, rows);
    Result result;
    QStringList duplicateLines;
    QString written;
    try {
        // All rows and the duplicates report run inside one transaction. A failed report write
        // throws Failure out of it.
        Sql::transaction([&] {
            for (int row = 0; row < rows.size(); ++row)
                plan.importRow(row, result, duplicateLines);
            // With no duplicates, no file is written and duplicatesPath stays empty.
            if (duplicateLines.isEmpty())
                return;
            const QString path = QDir(request.driveDir)
                                     .filePath(DuplicatesFile::fileName(
                                         request.testMode, request.subject, request.fileLabel));
            if (const std::optional<QString> error = DuplicatesFile::write(
                    path, DuplicatesFile::content(plan.duplicateHeader(), duplicateLines)))
                throw Failure{*error};
            // `written` is set only once the file exists, so the handler below removes a report
            // only when one was written.
            written = path;
        });
    } catch (const SqlError& error) {
        // The report must not describe an import that did not land.
        if (!written.isEmpty())
            QFile::remove(written);
        throw Failure{QStringLiteral("資料庫錯誤（%1）：%2").arg(plan.table(), error.text())};
    }
    result.duplicatesPath = written;
    return result;
}
