/*
 * Holds the connected PCs as a list of nodes in connection order, with a hash from address to row
 * and a count per paper state. Every insert, removal, clear and paper change updates the list, the
 * hash and the counts together, so contains, paperState, sentCount and confirmedCount never scan.
 * Check marks are stored only in setData, which emits dataChanged; paper changes go through
 * setPaper, which moves one count from the old state to the new. Views see two flat columns: the
 * address with its check box, and the paper text.
 */
#include "server/ConnectedPcModel.h"

#include <algorithm>
#include <iterator>

bool ConnectedPcModel::addIfMissing(const QString& ip) {
    if (contains(ip))
        return false;
    // The node is appended, so its row is the current size; the begin and end calls bracket the
    // change so attached views stay in step.
    const int row = static_cast<int>(m_nodes.size());
    beginInsertRows(QModelIndex(), row, row);
    m_nodes.append(Node{ip, false, Paper::None, QString()});
    m_rows.insert(ip, row);
    // A new node starts in Paper::None, so that count rises with it.
    ++m_counts[static_cast<int>(Paper::None)];
    endInsertRows();
    return true;
}

void ConnectedPcModel::remove(const QString& ip) {
    const int row = rowOf(ip);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // The node's current state is uncounted before the node goes, keeping the counts equal to the
    // nodes present.
    --m_counts[static_cast<int>(m_nodes.at(row).paper)];
    m_nodes.removeAt(row);
    m_rows.remove(ip);
    // Every node after the removed one moved up a row, so its hash entry is rewritten; removing
    // row 2 of 5 renumbers the nodes at 3 and 4 to 2 and 3. This loop is the one cost that grows
    // with the rows after the removed one.
    for (int later = row; later < m_nodes.size(); ++later)
        m_rows[m_nodes.at(later).ip] = later;
    endRemoveRows();
}

void ConnectedPcModel::clear() {
    // An empty model returns without a reset signal.
    if (m_nodes.isEmpty())
        return;
    beginResetModel();
    m_nodes.clear();
    m_rows.clear();
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    endResetModel();
}

QStringList ConnectedPcModel::addresses() const {
    QStringList list;
    list.reserve(m_nodes.size());
    for (const Node& node : m_nodes)
        list << node.ip;
    return list;
}

QStringList ConnectedPcModel::checkedAddresses() const {
    QStringList list;
    for (const Node& node : m_nodes) {
        if (node.checked)
            list << node.ip;
    }
    return list;
}

void ConnectedPcModel::setChecked(const QString& ip, bool checked) {
    const int row = rowOf(ip);
    if (row >= 0)
        setData(index(row, Address), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void ConnectedPcModel::setAllChecked(bool checked) {
    // Without this return an empty model would build the last index from row -1.
    if (m_nodes.isEmpty())
        return;
    for (Node& node : m_nodes)
        node.checked = checked;
    // One signal covers the whole address column instead of one per row.
    emit dataChanged(index(0, Address), index(rowCount() - 1, Address), {Qt::CheckStateRole});
}

void ConnectedPcModel::markSent(const QString& ip, const QString& paper) {
    setPaper(ip, Paper::Sent, paper);
}

void ConnectedPcModel::markConfirmed(const QString& ip, const QString& paper) {
    setPaper(ip, Paper::Confirmed, paper);
}

ConnectedPcModel::Paper ConnectedPcModel::paperState(const QString& ip) const {
    const int row = rowOf(ip);
    return row < 0 ? Paper::None : m_nodes.at(row).paper;
}

void ConnectedPcModel::setPaper(const QString& ip, Paper state, const QString& paper) {
    const int row = rowOf(ip);
    if (row < 0)
        return;
    // One count moves from the old state to the new: Sent to Confirmed lowers sentCount by one and
    // raises confirmedCount by one. Setting the same state again leaves the counts as they were
    // but still replaces the paper number.
    --m_counts[static_cast<int>(m_nodes.at(row).paper)];
    ++m_counts[static_cast<int>(state)];
    m_nodes[row].paper = state;
    m_nodes[row].paperNumber = paper;
    const QModelIndex cell = index(row, PaperState);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int ConnectedPcModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children: the model is a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_nodes.size());
}

int ConnectedPcModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConnectedPcModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_nodes.size())
        return QVariant();
    const Node& node = m_nodes.at(index.row());
    if (index.column() == Address) {
        if (role == Qt::DisplayRole)
            return node.ip;
        if (role == Qt::CheckStateRole)
            return node.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    // The paper column has text only under DisplayRole, and any other column has nothing.
    if (index.column() != PaperState || role != Qt::DisplayRole)
        return QVariant();
    switch (node.paper) {
    case Paper::Sent:
        // A paper number "A12" shows as "A12 已派送".
        return QStringLiteral("%1 已派送").arg(node.paperNumber);
    case Paper::Confirmed:
        return QStringLiteral("%1 已確認").arg(node.paperNumber);
    case Paper::None:
        break;
    }
    // A node with no paper shows empty text.
    return QString();
}

bool ConnectedPcModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != Address || role != Qt::CheckStateRole ||
        index.row() >= m_nodes.size())
        return false;
    // Any value other than Qt::Checked, Qt::PartiallyChecked included, clears the check.
    m_nodes[index.row()].checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ConnectedPcModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the address column gets a check box; no cell is editable.
    if (index.column() == Address)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ConnectedPcModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Any horizontal section other than Address gets the paper-state title.
    return section == Address ? QStringLiteral("電腦IP位址") : QStringLiteral("試卷狀態");
}
