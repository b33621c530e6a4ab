/*
 * Reads, adds and merges rows of the question table AllDetial. Each row is keyed by its question
 * number and holds a file number and a title. Listings follow insertion order, since they sort by
 * rowid. merge applies a list of questions in one transaction and counts what it added, changed or
 * left alone.
 */
#include "QuestionCatalogue.h"

#include "store/Sql.h"

QStringList QuestionCatalogue::entries(const QString& prefix) {
    // Matches question numbers that begin with the prefix, ignoring letter case; an empty prefix
    // compares an empty substring with an empty string, so it lists every row.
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

void QuestionCatalogue::add(const Question& question) {
    Sql::exec(QStringLiteral("INSERT INTO AllDetial (題號, FileNum, 題目標題) VALUES (?, ?, ?)"),
              {question.number, question.fileNum, question.title});
}

QuestionCatalogue::MergeCount QuestionCatalogue::merge(const QList<Question>& questions) {
    MergeCount count;
    Sql::transaction([&] {
        for (const Question& question : questions) {
            // A question number with no stored row is added; if the file number or title differs
            // the row is updated; otherwise it is counted as unchanged.
            const std::optional<QVariantList> stored = Sql::firstRow(
                QStringLiteral("SELECT FileNum, 題目標題 FROM AllDetial WHERE 題號 = ?"),
                {question.number});
            if (!stored) {
                add(question);
                ++count.added;
            } else if (stored->value(0).toString() != question.fileNum ||
                       stored->value(1).toString() != question.title) {
                // A number that appears twice in the list is compared against the row the first
                // occurrence wrote in the same transaction.
                Sql::exec(
                    QStringLiteral("UPDATE AllDetial SET FileNum = ?, 題目標題 = ? WHERE 題號 = ?"),
                    {question.fileNum, question.title, question.number});
                ++count.updated;
            } else {
                ++count.unchanged;
            }
        }
    });
    return count;
}
