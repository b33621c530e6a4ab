/*
 * Shows Survora_Backup in `no` order and hides five columns. Only TestNum and ClassNum are
 * editable, and each edit goes to SeatCorrection::writeSeat together with the row's `no`. Column
 * names are compared without regard to case.
 */
#include "logic/monitor/SurvoraBackupModel.h"

#include "logic/monitor/SeatCorrection.h"

namespace {
bool is(const QString& column, const char* name) {
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
} // namespace

void SurvoraBackupModel::refresh() {
    load(QStringLiteral("SELECT * FROM Survora_Backup ORDER BY no"));
}

bool SurvoraBackupModel::isHiddenColumn(const QString& column) const {
    // The row key is not in this list; the backup statement does not select it.
    for (const char* name : {"Selected", "DisableZY", "IsLinking", "SubtractScore", "FileSended"}) {
        if (is(column, name))
            return true;
    }
    return false;
}

bool SurvoraBackupModel::isEditableText(const QString& column) const {
    return is(column, "TestNum") || is(column, "ClassNum");
}

void SurvoraBackupModel::write(int row, const QString& column, const QVariant& written) {
    // Any column other than TestNum is written as the class seat. Only the two editable columns
    // reach this point, because setData checks isEditableText first.
    SeatCorrection::writeSeat(value(row, fieldIndex(QStringLiteral("no"))).toLongLong(),
                              is(column, "TestNum"), written.toString());
}
