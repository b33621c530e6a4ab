/*
 * Every method here that takes a table name passes it through checked, which throws unless the
 * name is one of the four in tableNames. fileScore builds its UPDATE and INSERT once for each
 * table, column list and key list, caches them, and tries the update before the insert. The two
 * seat methods name Temp_TestScore_Collection directly.
 */
#include "records/CollectionTables.h"

#include "store/Sql.h"

#include <QHash>

#include <stdexcept>

namespace {
// These are the only names the write methods accept. isCollectionTable compares without case, so
// "temp_homescore" passes too.
const QStringList& tableNames() {
    static const QStringList names{QStringLiteral("Temp_Homescore"),
                                   QStringLiteral("Temp_TestScore_Collection"),
                                   QStringLiteral("Temp_STD_SCORE_Collection"),
                                   QStringLiteral("Temp_STD_TestScore_Collection")};
    return names;
}

// The two statements of one kind of score row, built once.
struct FilingStatements {
    QString update;
    QString insert;
};

// Statements are cached under table|columns|keys, so rows with the same table and lists share one
// pair. For table T, columns [A, B] and key [A], the update is "UPDATE T SET Selected = 0, A = ?,
// B = ? WHERE A = ?" and the insert is "INSERT INTO T (Selected, A, B) VALUES (0, ?, ?)".
const FilingStatements& filingStatements(const CollectionTables::ScoreRow& row) {
    static QHash<QString, FilingStatements> built;
    const QString key = row.table + QLatin1Char('|') + row.columns.join(QLatin1Char(',')) +
                        QLatin1Char('|') + row.keyColumns.join(QLatin1Char(','));
    auto found = built.find(key);
    if (found != built.end())
        return *found;
    QStringList set{QStringLiteral("Selected = 0")};
    QStringList marks{QStringLiteral("0")};
    for (const QString& column : row.columns) {
        set << column + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    QStringList where;
    for (const QString& column : row.keyColumns)
        where << column + QStringLiteral(" = ?");
    FilingStatements statements{
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(row.table, set.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
        QStringLiteral("INSERT INTO %1 (Selected, %2) VALUES (%3)")
            .arg(row.table, row.columns.join(QStringLiteral(", ")),
                 marks.join(QStringLiteral(", ")))};
    return *built.insert(key, statements);
}
} // namespace

bool CollectionTables::isCollectionTable(const QString& table) {
    return tableNames().contains(table, Qt::CaseInsensitive);
}

// Returns its argument, so callers can check the name and splice it into a statement in one
// expression. The name is kept as passed, not folded to the listed case.
const QString& CollectionTables::checked(const QString& table) {
    if (!isCollectionTable(table))
        throw std::invalid_argument("not a collection table: " + table.toStdString());
    return table;
}

void CollectionTables::fileScore(const ScoreRow& row) {
    checked(row.table);
    const FilingStatements& statements = filingStatements(row);
    // Binding values and then keyValues follows the statement's order: SET placeholders first,
    // then WHERE placeholders. The insert runs only when the update changed no row, that is, when
    // no earlier row of that key exists.
    if (Sql::exec(statements.update, row.values + row.keyValues) == 0)
        Sql::exec(statements.insert, row.values);
}

void CollectionTables::setTick(const QString& table, qint64 rowid, bool ticked) {
    Sql::exec(QStringLiteral("UPDATE %1 SET Selected = ? WHERE rowid = ?").arg(checked(table)),
              {ticked ? 1 : 0, rowid});
}

void CollectionTables::clearTicks(const QString& table) {
    Sql::exec(QStringLiteral("UPDATE %1 SET Selected = 0 WHERE Selected <> 0").arg(checked(table)));
}

int CollectionTables::deleteRows(const QString& table, const QString& condition,
                                 const QVariantList& values) {
    QString statement = QStringLiteral("DELETE FROM %1").arg(checked(table));
    // The condition is appended as SQL text, and values bind its placeholders.
    if (!condition.isEmpty())
        statement += QStringLiteral(" WHERE ") + condition;
    return Sql::exec(statement, values);
}

void CollectionTables::setSeatNumber(qint64 rowid, const QString& testNum) {
    Sql::exec(QStringLiteral("UPDATE Temp_TestScore_Collection SET TestNum = ? WHERE rowid = ?"),
              {testNum, rowid});
}

// TestNumB takes the first two characters of the new number, so "A1203" gives "A1". Every row
// matching the score, error rate and name changes, not just one.
void CollectionTables::correctTestSeat(double score, double err, const QString& name,
                                       const QString& testNum) {
    // The collected score keeps its error rate as text.
    Sql::exec(QStringLiteral("UPDATE Temp_TestScore_Collection SET TestNum = ?, TestNumB = ? "
                             "WHERE Score = ? AND CAST(Err AS REAL) = ? AND StuName = ?"),
              {testNum, testNum.left(2), score, err, name});
}
