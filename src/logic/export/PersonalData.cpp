/*
 * Looks up a student's class, seat and birthday in the register by ID and name, taking the
 * earliest row by rowid.
 */
#include "logic/export/PersonalData.h"

#include "store/Sql.h"

namespace {
QString orNone(const QVariant& value) {
    return value.isNull() ? QStringLiteral("無") : value.toString();
}
} // namespace

PersonalData PersonalData::GetPersonalData(const QString& id, const QString& name) {
    const std::optional<QVariantList> row = Sql::firstRow(
        QStringLiteral("SELECT ClassName, ClassNum, Birthday FROM Personal_Collection "
                       "WHERE ID = ? AND StuName = ? ORDER BY rowid"),
        {id, name});
    // No matching row gives three empty texts, while a null field in a found row gives "無".
    if (!row)
        return {};
    return {orNone(row->value(0)), orNone(row->value(1)), orNone(row->value(2))};
}
