#include "SqlRowsModel.h"

void SqlRowsModel::setRows(SqlRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SqlRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows.size();
}

int SqlRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.columns().size());
}

QVariant SqlRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_rows.value(index.row(), index.column());
}

QVariant SqlRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString field = fieldName(section);
    return m_captions.value(field.toLower(), field);
}

bool SqlRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                 int role) {
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 ||
        section >= columnCount())
        return false;
    m_captions.insert(fieldName(section).toLower(), value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}
