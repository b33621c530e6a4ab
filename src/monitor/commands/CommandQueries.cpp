/*
 * Answers the teacher commands' questions about the Survora PC table, the KeyinCode table and the
 * temporary score tables. Each query goes through the local run, which throws
 * CommandQueries::Failure carrying the statement and driver error when preparing or executing
 * fails. Lists of PCs come in kListOrder.
 */
#include "CommandQueries.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// A default-constructed QSqlQuery runs on Qt's default database connection.
QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw CommandQueries::Failure{sql + QStringLiteral("：") + query.lastError().text()};
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw CommandQueries::Failure{sql + QStringLiteral("：") + query.lastError().text()};
    return query;
}

// Ties in TestNum keep the order in which the PCs registered.
const QString kListOrder = QStringLiteral(" ORDER BY TestNum, rowid");
} // namespace

CommandQueries::RowCounts CommandQueries::rowCounts() {
    // sum over an empty table is NULL, so coalesce makes it 0. Example: three PCs with two
    // selected give {3, 2}.
    QSqlQuery query =
        run(QStringLiteral("SELECT count(*), coalesce(sum(Selected <> 0), 0) FROM Survora"));
    // An aggregate without GROUP BY yields one row even on an empty table, so a missing row is
    // treated as a failure.
    if (!query.next())
        throw Failure{QStringLiteral("SELECT count(*) FROM Survora：no row")};
    return {query.value(0).toInt(), query.value(1).toInt()};
}

QStringList CommandQueries::addresses(bool selectedOnly) {
    QSqlQuery query =
        run(QStringLiteral("SELECT IP_ADD FROM Survora") +
            (selectedOnly ? QStringLiteral(" WHERE Selected <> 0") : QString()) + kListOrder);
    QStringList addresses;
    while (query.next()) {
        const QString ip = query.value(0).toString();
        // Empty addresses are skipped and repeats are kept only once, in first-seen order.
        // Example: rows "a", "", "b", "a" give ["a", "b"].
        if (!ip.isEmpty() && !addresses.contains(ip))
            addresses << ip;
    }
    return addresses;
}

QList<CommandQueries::LinkedPc> CommandQueries::linkedPcs() {
    QSqlQuery query = run(QStringLiteral("SELECT StuName, ClassNum, LocalHostName, DisableZY, "
                                         "SubtractScore FROM Survora WHERE IsLinking <> 0") +
                          kListOrder);
    QList<LinkedPc> pcs;
    while (query.next()) {
        // DisableZY becomes true for any nonzero value.
        pcs.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                    query.value(3).toInt() != 0, query.value(4).toString()});
    }
    return pcs;
}

void CommandQueries::setAllSelected(bool selected) {
    run(QStringLiteral("UPDATE Survora SET Selected = ?"), {selected ? 1 : 0});
}

QString CommandQueries::inputMethodList() {
    QSqlQuery query =
        run(QStringLiteral("SELECT keyinname, keyincode FROM KeyinCode ORDER BY rowid"));
    QStringList entries;
    while (query.next())
        entries << query.value(0).toString() + QLatin1Char(',') + query.value(1).toString();
    return entries.join(QLatin1Char('|'));
}

bool CommandQueries::hasCollectedScores(bool testScores) {
    // LIMIT 1 stops at the first row; next() is true exactly when the chosen table holds any row.
    return run(testScores ? QStringLiteral("SELECT 1 FROM Temp_TestScore_Collection LIMIT 1")
                          : QStringLiteral("SELECT 1 FROM Temp_Homescore LIMIT 1"))
        .next();
}
