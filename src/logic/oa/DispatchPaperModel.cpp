/*
 * Adjusts SqlRowsModel for the dispatch grid: the Selected column shows only a check box derived
 * from isSelected, and horizontal headers get Chinese captions looked up by field name, with every
 * other case left to the base class.
 */
#include "logic/oa/DispatchPaperModel.h"

#include <QHash>

QVariant DispatchPaperModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != selectedColumn())
        return SqlRowsModel::data(index, role);
    if (role == Qt::CheckStateRole)
        return isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
    // The Selected column gives no display text, so the raw 0 or 1 stays hidden behind the check
    // box.
    return QVariant();
}

QVariant DispatchPaperModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return SqlRowsModel::headerData(section, orientation, role);
    static const QHash<QString, QString> captions = {
        {QStringLiteral("selected"), QStringLiteral("派送")},
        {QStringLiteral("caption"), QStringLiteral("試卷編號")},
        {QStringLiteral("filenum"), QStringLiteral("試卷題目")},
        {QStringLiteral("fileno"), QStringLiteral("題號")},
        {QStringLiteral("score"), QStringLiteral("配分")},
        {QStringLiteral("ap"), QStringLiteral("軟體別")},
        {QStringLiteral("adddate"), QStringLiteral("組題日期")},
    };
    const QString field = fieldName(section);
    // Field names are lower-cased for the lookup, so "Caption" matches "caption"; a field without
    // a caption, such as rowid, shows its own name.
    return captions.value(field.toLower(), field);
}
