/*
 * Holds one Row per address for a two-column table view. setAddresses resets the whole model with
 * every row set to Connecting. setState changes one row's state and reason and signals that row's
 * cells so the view repaints them. data shows the address or the state's text, with the reason as
 * tool tip; count tallies the rows in one state.
 */
#include "logic/pclist/PcConnectionModel.h"

void PcConnectionModel::setAddresses(const QStringList& addresses) {
    beginResetModel();
    m_rows.clear();
    for (const QString& ip : addresses)
        m_rows.append(Row{ip, State::Connecting, QString()});
    endResetModel();
}

void PcConnectionModel::setState(int row, State state, const QString& reason) {
    // A row outside the list is ignored rather than indexed past the end.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].state = state;
    m_rows[row].reason = reason;
    // The range covers both columns, Address through Connected.
    emit dataChanged(index(row, Address), index(row, Connected));
}

int PcConnectionModel::count(State state) const {
    int total = 0;
    for (const Row& row : m_rows)
        total += row.state == state ? 1 : 0;
    return total;
}

QString PcConnectionModel::stateText(State state) {
    switch (state) {
    case State::Connecting:
        return QStringLiteral("連線中");
    case State::Yes:
        return QStringLiteral("是");
    case State::No:
        return QStringLiteral("否");
    }
    return QString();
}

int PcConnectionModel::rowCount(const QModelIndex& parent) const {
    // A flat table has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PcConnectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PcConnectionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row& row = m_rows.at(index.row());
    // An empty reason gives no tool tip at all, as for a row that is still connecting or has
    // connected.
    if (role == Qt::ToolTipRole)
        return row.reason.isEmpty() ? QVariant() : QVariant(row.reason);
    if (role != Qt::DisplayRole)
        return QVariant();
    return index.column() == Address ? row.ip : stateText(row.state);
}

QVariant PcConnectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == Address ? QStringLiteral("電腦IP") : QStringLiteral("已連線");
}
