/*
 * Reads and writes the AllDetial question table through Sql. entries and all read it in rowid
 * order, add inserts one row, and merge folds a list of questions into it inside one transaction.
 * merge groups both the rows it has read and the rows it adds by numberKey, so a number that
 * differs only in A-Z case finds the stored row instead of adding a second one.
 */
#include "logic/oa/QuestionCatalogue.h"

#include "store/Sql.h"

#include <QHash>

QStringList QuestionCatalogue::entries(const QString& prefix) {
    // The prefix length is bound as the substring length, so prefix "Excel" compares the first
    // five characters of each number. COLLATE NOCASE makes that comparison ignore letter case.
    const SqlRows rows =
        Sql::rows(QStringLiteral("SELECT FileNum, 題目標題 FROM AllDetial "
                                 "WHERE substr(題號, 1, ?) = ? COLLATE NOCASE ORDER BY rowid"),
                  {prefix.size(), prefix});
    QStringList list;
    list.reserve(rows.size());
    for (const QVariantList& row : rows)
        list << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
    return list;
}

QList<QuestionCatalogue::Question> QuestionCatalogue::all() {
    const SqlRows rows =
        Sql::rows(QStringLiteral("SELECT 題號, FileNum, 題目標題 FROM AllDetial ORDER BY rowid"));
    QList<Question> questions;
    questions.reserve(rows.size());
    for (const QVariantList& row : rows)
        questions.append(
            {row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return questions;
}

// Adding 'a' - 'A' (32) to the code maps 'E' (69) to 'e' (101). Every other character is left as
// it is.
QString QuestionCatalogue::numberKey(const QString& number) {
    QString key = number;
    for (QChar& c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

qint64 QuestionCatalogue::add(const Question& question) {
    return Sql::insert(
        QStringLiteral("INSERT INTO AllDetial (題號, FileNum, 題目標題) VALUES (?, ?, ?)"),
        {question.number, question.fileNum, question.title});
}

QuestionCatalogue::MergeCount QuestionCatalogue::merge(const QList<Question>& questions) {
    struct Stored {
        qint64 rowId;
        QString fileNum;
        QString title;
    };
    MergeCount count;
    Sql::transaction([&] {
        // The catalogue is read once: looking each number up in the table would read it whole
        // for every question, the number having no index.
        QHash<QString, QList<Stored>> stored;
        Sql::forEachRow(
            QStringLiteral("SELECT rowid, 題號, FileNum, 題目標題 FROM AllDetial"), {},
            [&stored](const QVariantList& row) {
                stored[numberKey(row.value(1).toString())].append(
                    {row.value(0).toLongLong(), row.value(2).toString(), row.value(3).toString()});
            });
        for (const Question& question : questions) {
            // operator[] inserts an empty list for a new key, which the branch below fills. A
            // later question in this same call with the same key then finds that row and updates
            // it rather than adding it again.
            QList<Stored>& rows = stored[numberKey(question.number)];
            if (rows.isEmpty()) {
                rows.append({add(question), question.fileNum, question.title});
                ++count.added;
                continue;
            }
            bool changed = false;
            // Every stored row under this key is brought into line, since the table may already
            // hold several rows for one number. Rows that already match are skipped and cost no
            // statement.
            for (Stored& row : rows) {
                if (row.fileNum == question.fileNum && row.title == question.title)
                    continue;
                Sql::exec(QStringLiteral(
                              "UPDATE AllDetial SET FileNum = ?, 題目標題 = ? WHERE rowid = ?"),
                          {question.fileNum, question.title, row.rowId});
                row.fileNum = question.fileNum;
                row.title = question.title;
                changed = true;
            }
            // Each question counts once. It counts as updated if any of its rows changed,
            // otherwise as unchanged. For example, two stored rows with one differing gives
            // updated +1.
            ++(changed ? count.updated : count.unchanged);
        }
    });
    return count;
}
