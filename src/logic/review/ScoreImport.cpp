#include "logic/review/ScoreImport.h"

#include "core/TypingSubjects.h"
#include "grids/ReviewQuery.h"
#include "logic/review/DuplicatesFile.h"
#include "store/Sql.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <span>

// The rows are handled by a few set statements over a work table rather than one lookup and one
// write per row, which keeps a year of scores to seconds. The outcome is the one of handling the
// rows one by one, best first: a row is taken when its student has no stored score yet (the first
// of its rows) or when it beats both the stored score and every earlier row of the same student;
// the stored row ends up with the last row taken. A score that is missing or not a number counts
// as 0 in these comparisons and is stored as NULL.
namespace {
// The subjects a column is written for.
enum Subjects : unsigned {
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

enum class From { Row, Label, Subject };

struct Column {
    const char* target;
    const char* source; // the temporary table's column when `from` is Row
    unsigned subjects = kAll;
    From from = From::Row;
    bool number = false;      // written as a number (NULL when missing), compared by value
    bool newRowsOnly = false; // left as stored when a better score replaces a row
};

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

// A score column as a number: the value when it is one, NULL otherwise (a number column keeps
// text only when it is not a well-formed number).
QString number(const QString& column) {
    return QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN %1 END").arg(column);
}

// The rows of one import while it runs, in handling order (`seq`), with their match key, their
// group (the first row of the same key) and what became of them.
const QString kWork = QStringLiteral("temp.review_import");

// While an import runs, the connection keeps up to 32 MiB of pages in memory (SQLite's default is
// 2 MiB): the permanent table's pages are visited in index order, and reading them back from
// the file again and again costs more than the work on them.
class ImportCache {
public:
    ImportCache() { Sql::exec(QStringLiteral("PRAGMA cache_size = -32768")); }
    ~ImportCache() {
        try {
            Sql::exec(QStringLiteral("PRAGMA cache_size = -2000"));
        } catch (const SqlError& error) {
            // A destructor must not throw; the connection only keeps the larger cache.
            qWarning().noquote() << "score-monitor: the page cache was not set back after an "
                                    "import:"
                                 << error.text();
        }
    }
    ImportCache(const ImportCache&) = delete;
    ImportCache& operator=(const ImportCache&) = delete;
};

// A value as the permanent table's text columns take it: a missing value is an empty text.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

class Plan {
public:
    Plan(const ScoreImport::Request& request, const ReviewQuery& rows)
        : m_request(request), m_rows(rows), m_code(request.subject.trimmed().toUpper()) {
        const unsigned subject = subjectBit(m_code);
        const auto columns = request.testMode ? std::span<const Column>(kTestColumns)
                                              : std::span<const Column>(kPracticeColumns);
        for (const Column& column : columns) {
            if (column.subjects & subject)
                m_columns.push_back(column);
        }
        m_table = request.testMode ? QStringLiteral("TestScore_Collection")
                                   : QStringLiteral("Chn_Homescore");
        m_source = rows.tableName();
    }

    const QString& table() const { return m_table; }

    ScoreImport::Result run(QStringList& duplicateLines) {
        Sql::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS review_import (seq INTEGER "
                                 "PRIMARY KEY, src INTEGER NOT NULL, StuName TEXT COLLATE "
                                 "NOCASE, ID TEXT COLLATE NOCASE, Seat TEXT COLLATE NOCASE, num "
                                 "REAL, grp INTEGER, rnk INTEGER, prevBest REAL, stored INTEGER, "
                                 "storedNum REAL, imported INTEGER, isLast INTEGER)"));
        Sql::exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.review_import_key ON "
                                 "review_import (StuName, ID, Seat, seq)"));
        Sql::exec(QStringLiteral("DELETE FROM ") + kWork);
        stage();
        decide();
        write();
        ScoreImport::Result result;
        const std::optional<QVariantList> counts =
            Sql::firstRow(QStringLiteral("SELECT count(*), total(imported) FROM ") + kWork);
        result.imported = counts->at(1).toInt();
        result.duplicates = counts->at(0).toInt() - result.imported;
        duplicateLines = duplicates();
        Sql::exec(QStringLiteral("DELETE FROM ") + kWork);
        return result;
    }

    QString duplicateHeader() const {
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
    QString scoreColumn() const {
        return m_request.testMode ? QStringLiteral("Score") : QStringLiteral("Average");
    }

    // The rows in handling order with their key: name, ID and seat number (test) or batch label
    // (practice).
    void stage() {
        QVariantList values;
        QString seat = QStringLiteral("COALESCE(TestNum, '')");
        if (!m_request.testMode) {
            seat = QStringLiteral("?");
            values << m_request.label;
        }
        const ReviewQuery staged =
            m_rows.selecting({QStringLiteral("rowid"), QStringLiteral("COALESCE(StuName, '')"),
                              QStringLiteral("COALESCE(ID, '')"), seat, number(scoreColumn())});
        Sql::exec(QStringLiteral("INSERT INTO %1 (src, StuName, ID, Seat, num) ").arg(kWork) +
                      staged.statement(),
                  values + staged.values());
    }

    void decide() {
        // Each row's group (the first row of its student), its place in it and the best score
        // before it.
        Sql::exec(QStringLiteral("UPDATE %1 SET (grp, rnk, prevBest) = (SELECT "
                                 "COALESCE(min(e.seq), review_import.seq), count(*) + 1, "
                                 "max(COALESCE(e.num, 0)) FROM %1 e WHERE e.StuName = "
                                 "review_import.StuName AND e.ID = review_import.ID AND e.Seat = "
                                 "review_import.Seat AND e.seq < review_import.seq)")
                      .arg(kWork));
        // The stored row of each group: a test seat number in any session, a practice score in
        // its batch, both within the subject.
        Sql::exec(
            QStringLiteral("UPDATE %1 SET (stored, storedNum) = (SELECT p.rowid, %3 FROM %2 "
                           "p WHERE p.StuName = review_import.StuName AND p.ID = "
                           "review_import.ID AND p.%4 = review_import.Seat AND %5 ORDER BY "
                           "p.rowid LIMIT 1) WHERE rnk = 1")
                .arg(kWork, m_table,
                     number(m_request.testMode ? QStringLiteral("p.score")
                                               : QStringLiteral("p.Average")),
                     m_request.testMode ? QStringLiteral("TestNum") : QStringLiteral("Serial"),
                     TypingSubjects::condition(m_code)),
            TypingSubjects::values(m_code));
        Sql::exec(QStringLiteral("UPDATE %1 SET (stored, storedNum) = (SELECT g.stored, "
                                 "g.storedNum FROM %1 g WHERE g.seq = review_import.grp) WHERE "
                                 "rnk > 1")
                      .arg(kWork));
        Sql::exec(QStringLiteral("UPDATE %1 SET imported = CASE WHEN stored IS NULL AND rnk = 1 "
                                 "THEN 1 WHEN COALESCE(num, 0) > (CASE WHEN stored IS NULL THEN "
                                 "prevBest WHEN prevBest IS NULL THEN COALESCE(storedNum, 0) ELSE "
                                 "max(COALESCE(storedNum, 0), prevBest) END) THEN 1 ELSE 0 END")
                      .arg(kWork));
        // The last row taken in each group is what the permanent table keeps.
        Sql::exec(QStringLiteral("UPDATE %1 SET isLast = 1 WHERE imported AND NOT EXISTS (SELECT 1 "
                                 "FROM %1 l WHERE l.StuName = review_import.StuName AND l.ID = "
                                 "review_import.ID AND l.Seat = review_import.Seat AND l.seq > "
                                 "review_import.seq AND l.imported)")
                      .arg(kWork));
    }

    // The value written into `column`: from the row taken (`t`), or from the group's first row
    // (`f`) for a column only new rows get.
    QString expression(const Column& column, QVariantList& values) const {
        switch (column.from) {
        case From::Label:
            values << m_request.label;
            return QStringLiteral("?");
        case From::Subject:
            values << ScoreImport::practiceSubject(m_code);
            return QStringLiteral("?");
        case From::Row:
            break;
        }
        const QString source = (column.newRowsOnly ? QStringLiteral("f.") : QStringLiteral("t.")) +
                               QLatin1String(column.source);
        return column.number ? number(source) : QStringLiteral("COALESCE(%1, '')").arg(source);
    }

    void write() {
        QStringList targets;
        QStringList expressions;
        QStringList assignments;
        QVariantList insertValues;
        QVariantList updateValues;
        for (const Column& column : m_columns) {
            targets << QLatin1String(column.target);
            expressions << expression(column, insertValues);
            if (!column.newRowsOnly)
                assignments << QLatin1String(column.target) + QStringLiteral(" = ") +
                                   expression(column, updateValues);
        }
        Sql::exec(QStringLiteral("UPDATE %1 AS p SET %2 FROM (SELECT b.stored AS storedRow, s.* "
                                 "FROM %3 b JOIN %4 s ON s.rowid = b.src WHERE b.isLast AND "
                                 "b.stored IS NOT NULL) AS t WHERE p.rowid = t.storedRow")
                      .arg(m_table, assignments.join(QStringLiteral(", ")), kWork, m_source),
                  updateValues);
        // New rows in the order their first rows were handled.
        Sql::exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 b JOIN %5 t ON t.rowid = "
                                 "b.src JOIN %4 fb ON fb.seq = b.grp JOIN %5 f ON f.rowid = "
                                 "fb.src WHERE b.isLast AND b.stored IS NULL ORDER BY b.grp")
                      .arg(m_table, targets.join(QStringLiteral(", ")),
                           expressions.join(QStringLiteral(", ")), kWork, m_source),
                  insertValues);
    }

    QStringList duplicates() const {
        const SqlRows rows = Sql::rows(QStringLiteral("SELECT s.* FROM %1 b JOIN %2 s ON s.rowid = "
                                                      "b.src WHERE NOT b.imported ORDER BY b.seq")
                                           .arg(kWork, m_source));
        const bool errors = m_code != QLatin1String("ENG");
        QStringList fields = m_request.testMode
                                 ? QStringList{"ID", "StuName", "TestNum", "Tno", "Score", "Err"}
                                 : QStringList{"ID",      "ClassName", "ClassNum", "StuName",
                                               "Average", "ErrPercen", "Tno",      "Topic"};
        if (!errors)
            fields.removeOne(m_request.testMode ? QStringLiteral("Err")
                                                : QStringLiteral("ErrPercen"));
        QList<int> positions;
        for (const QString& field : fields)
            positions << rows.columnIndex(field);
        QStringList lines;
        for (int row = 0; row < rows.size(); ++row) {
            QStringList line;
            for (const int position : positions)
                line << text(rows.value(row, position));
            if (!m_request.testMode)
                line << m_request.label;
            lines << line.join(QLatin1Char(','));
        }
        return lines;
    }

    const ScoreImport::Request& m_request;
    const ReviewQuery& m_rows;
    QString m_code;
    std::vector<Column> m_columns;
    QString m_table;
    QString m_source;
};
} // namespace

QString ScoreImport::practiceSubject(const QString& subject) {
    for (const TypingSubjects::Option& option : TypingSubjects::options()) {
        // "中文輸入成績" is filed as "中文輸入".
        if (option.code == subject.trimmed().toUpper())
            return option.caption.chopped(2);
    }
    return QString();
}

std::optional<QString> ScoreImport::refusal(const Request& request) {
    if (subjectBit(request.subject.trimmed().toUpper()) == 0)
        return QStringLiteral("請先選擇覆核科目");
    return DuplicatesFile::refusal(request.testMode, request.fileLabel);
}

ScoreImport::Result ScoreImport::run(const Request& request, const ReviewQuery& rows) {
    if (const std::optional<QString> refused = refusal(request))
        throw Failure{*refused};
    Plan plan(request, rows);
    Result result;
    QString written;
    const ImportCache cache;
    try {
        Sql::transaction([&] {
            QStringList duplicateLines;
            result = plan.run(duplicateLines);
            if (duplicateLines.isEmpty())
                return;
            const QString path = QDir(request.driveDir)
                                     .filePath(DuplicatesFile::fileName(
                                         request.testMode, request.subject, request.fileLabel));
            if (const std::optional<QString> error = DuplicatesFile::write(
                    path, DuplicatesFile::content(plan.duplicateHeader(), duplicateLines)))
                throw Failure{*error};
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
