/*
 * Static wrappers over the shared SQL helpers. The Survora queries append the same
 * TestNum-then-rowid order, so addresses() and linkedPcs() list PCs in one order. Selection counts
 * and marking go through StudentPcTable. Each call runs its statement immediately and keeps no
 * state.
 */
#include "logic/monitor/CommandQueries.h"

#include "records/StudentPcTable.h"
#include "store/Sql.h"

#include <QVariant>

namespace {
// Ties in TestNum keep the order in which the PCs registered.
const QString kListOrder = QStringLiteral(" ORDER BY TestNum, rowid");
} // namespace

// The two counts the commands check come from the table's selection: all rows, and the selected
// ones.
CommandQueries::RowCounts CommandQueries::rowCounts() {
    const StudentPcTable::Selection selection = StudentPcTable().selection();
    return {selection.rows, selection.selected};
}

QStringList CommandQueries::addresses(bool selectedOnly) {
    QStringList addresses;
    // The WHERE clause is fixed text that only the flag switches on. No outside value enters the
    // statement.
    for (const QVariant& address : Sql::column(
             QStringLiteral("SELECT IP_ADD FROM Survora") +
             (selectedOnly ? QStringLiteral(" WHERE Selected <> 0") : QString()) + kListOrder)) {
        const QString ip = address.toString();
        if (!ip.isEmpty() && !addresses.contains(ip))
            addresses << ip;
    }
    return addresses;
}

QList<CommandQueries::LinkedPc> CommandQueries::linkedPcs() {
    QList<LinkedPc> pcs;
    for (const QVariantList& row :
         Sql::rows(QStringLiteral("SELECT StuName, ClassNum, LocalHostName, DisableZY, "
                                  "SubtractScore FROM Survora WHERE IsLinking <> 0") +
                   kListOrder))
        pcs.append({row[0].toString(), row[1].toString(), row[2].toString(), row[3].toInt() != 0,
                    row[4].toString()});
    return pcs;
}

void CommandQueries::setAllSelected(bool selected) {
    StudentPcTable().setAllSelected(selected);
}

QString CommandQueries::inputMethodList() {
    QStringList entries;
    for (const QVariantList& row :
         Sql::rows(QStringLiteral("SELECT keyinname, keyincode FROM KeyinCode ORDER BY rowid")))
        entries << row[0].toString() + QLatin1Char(',') + row[1].toString();
    return entries.join(QLatin1Char('|'));
}

bool CommandQueries::hasCollectedScores(bool testScores) {
    // LIMIT 1 stops at the first row, since only whether a row exists matters.
    return Sql::firstRow(testScores
                             ? QStringLiteral("SELECT 1 FROM Temp_TestScore_Collection LIMIT 1")
                             : QStringLiteral("SELECT 1 FROM Temp_Homescore LIMIT 1"))
        .has_value();
}
