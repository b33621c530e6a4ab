#pragma once

#include "logic/classes/RecordTable.h"
#include "store/Failure.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

// The rows of the class or session table as the window's grid shows them: newest first, with
// the row id in the hidden column 0. Saved rows are changed in place and a new row is appended
// at the end, so the grid keeps its order until the rows are read again.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Record {
        qint64 rowId = 0;
        QString key;
        QString visible; // "是" or "否"
        QString teacher;
        QString createDate;
        QVariant maxClass;
    };

    explicit RecordListModel(const RecordTable& table, QObject* parent = nullptr);

    // Reads every row again, newest first. When the query fails the model is left empty and the
    // failure returned.
    [[nodiscard]] Failure reload();

    bool isEmpty() const { return m_records.isEmpty(); }
    const Record& record(int row) const { return m_records.at(row); }
    // -1 when no row has that id.
    int rowOf(qint64 rowId) const;
    int append(const Record& record);
    void replace(int row, const Record& record);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const RecordTable& m_table;
    QList<Record> m_records;
};
