#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The dispatch console's tree of connected PCs (`TreeView1`): one node per client address, in
// the order the PCs connected, each with its check box (dispatch to it) and the state of the last
// paper sent to it. Column 0 is the address (the node's key and text), column 1 the paper state.
// Nodes are found by address and counted by paper state without a scan, so a classroom of a
// thousand PCs confirming at once costs no more per PC than a small one.
class ConnectedPcModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, PaperState, ColumnCount };
    enum class Paper { None, Sent, Confirmed };

    using QAbstractTableModel::QAbstractTableModel;

    // Adds a node for the address unless one has that text; true when one was added.
    bool addIfMissing(const QString& ip);
    void remove(const QString& ip);
    void clear();
    bool isEmpty() const { return m_nodes.isEmpty(); }
    bool contains(const QString& ip) const { return rowOf(ip) >= 0; }

    // Node texts, in tree order.
    QStringList addresses() const;
    QStringList checkedAddresses() const;
    void setChecked(const QString& ip, bool checked);
    void setAllChecked(bool checked);

    void markSent(const QString& ip, const QString& paper);
    void markConfirmed(const QString& ip, const QString& paper);
    Paper paperState(const QString& ip) const;
    // Nodes whose last paper was sent and not yet confirmed, and nodes that confirmed it.
    int sentCount() const { return m_counts[static_cast<int>(Paper::Sent)]; }
    int confirmedCount() const { return m_counts[static_cast<int>(Paper::Confirmed)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Node {
        QString ip;
        bool checked = false;
        Paper paper = Paper::None;
        QString paperNumber;
    };

    int rowOf(const QString& ip) const { return m_rows.value(ip, -1); }
    void setPaper(const QString& ip, Paper state, const QString& paper);

    QList<Node> m_nodes;
    QHash<QString, int> m_rows;  // node row by address
    int m_counts[3] = {0, 0, 0}; // nodes by paper state
};
