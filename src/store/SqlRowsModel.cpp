/*
 * Presents an SqlRows as a flat table and keeps header captions, keyed by lower-case field name,
 * in a hash that outlives every change of rows.
 */
#include "store/SqlRowsModel.h"

void SqlRowsModel::setRows(SqlRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SqlRowsModel::updateRows(SqlRows rows) {
    const int before = static_cast<int>(m_rows.size());
    const int after = static_cast<int>(rows.size());
    // When the columns differ or either side has no rows, nothing can be matched row for row, so
    // the model is reset.
    if (rows.columns() != m_rows.columns() || before == 0 || after == 0) {
        setRows(std::move(rows));
        return;
    }
    // For example, 10 rows before and 7 after: rows 7 to 9 are removed, and then dataChanged
    // covers rows 0 to 6 across every column.
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        m_rows = std::move(rows);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
    }
    const int kept = std::min(before, after);
    if (kept > 0)
        emit dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
}

int SqlRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets no children, which keeps the model a flat table.
    return parent.isValid() ? 0 : m_rows.size();
}

int SqlRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.columns().size());
}

QVariant SqlRowsModel::data(const QModelIndex& index, int role) const {
    // Only the display and edit roles carry the stored value; every other role is empty.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_rows.value(index.row(), index.column());
}

QVariant SqlRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString field = fieldName(section);
    // A field without a caption shows its own name.
    return m_captions.value(field.toLower(), field);
}

bool SqlRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                 int role) {
    // Only horizontal edit-role captions for an existing column are taken; anything else returns
    // false and changes nothing.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 ||
        section >= columnCount())
        return false;
    const QString field = fieldName(section).toLower();
    const QString caption = value.toString();
    // Rows read again set the same captions: the headers need not be laid out again.
    if (const auto known = m_captions.constFind(field);
        known != m_captions.cend() && *known == caption)
        return true;
    // Keyed by lower-case name, so the caption also applies to a column of the same name in rows
    // set later.
    m_captions.insert(field, caption);
    emit headerDataChanged(orientation, section, section);
    return true;
}
