#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The state list `LV` of the student PC list: one row per address being connected, columns
// "電腦IP" and "已連線". The second column says "連線中" while the attempt runs, then "是" or
// "否"; a failed attempt's reason is the row's tool tip.
class PcConnectionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, Connected, ColumnCount };
    enum class State { Connecting, Yes, No };

    using QAbstractTableModel::QAbstractTableModel;

    void setAddresses(const QStringList& addresses);
    void setState(int row, State state, const QString& reason = QString());
    State state(int row) const { return m_rows.at(row).state; }
    int count(State state) const;

    static QString stateText(State state);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QString ip;
        State state = State::Connecting;
        QString reason;
    };
    QList<Row> m_rows;
};
