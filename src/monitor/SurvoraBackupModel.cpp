/*
 * Shows the seat-correction copy ordered by its row number and hides the mark and flag columns.
 * Only the session and class seat numbers are editable, and each edit is checked and written
 * straight to the copy, keyed by no.
 */
#include "SurvoraBackupModel.h"

#include "ViewSql.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {
// Column names are compared case-insensitively.
bool is(const QString& column, const char* name) {
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
} // namespace

void SurvoraBackupModel::refresh() {
    load(QStringLiteral("select * from Survora_Backup order by no"));
}

bool SurvoraBackupModel::isHiddenColumn(const QString& column) const {
    for (const char* name : {"Selected", "DisableZY", "IsLinking", "SubtractScore", "FileSended"}) {
        if (is(column, name))
            return true;
    }
    return false;
}

bool SurvoraBackupModel::isEditableText(const QString& column) const {
    return is(column, "TestNum") || is(column, "ClassNum");
}

void SurvoraBackupModel::write(int row, const QString& column, const QVariant& value) {
    // A seat number is two digits of session and two of seat; a class seat is a number.
    static const QRegularExpression seatNumber(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression classSeat(QStringLiteral("^[0-9]{1,3}$"));
    const QString text = value.toString().trimmed();
    const bool testNum = is(column, "TestNum");
    // The input is trimmed and must match whole. A padded 0312 passes as a session seat number but
    // 312 does not; a class seat takes 1 to 3 digits, so 7 passes and 1234 fails.
    if (!(testNum ? seatNumber : classSeat).match(text).hasMatch())
        throw ViewSql::Failure{QStringLiteral("不是數字：") + text};
    // The row is found by its no value, read through the base class so that the stored value is
    // used rather than any display text the model gives.
    const QVariant number =
        QSqlQueryModel::data(index(row, record().indexOf(QStringLiteral("no"))));
    // A session seat number is stored as text so its leading zero survives; a class seat number is
    // stored as an integer.
    ViewSql::run(testNum ? QStringLiteral("update Survora_Backup set TestNum=? where no=?")
                         : QStringLiteral("update Survora_Backup set ClassNum=? where no=?"),
                 {testNum ? QVariant(text) : QVariant(text.toInt()), number});
}
