#pragma once

#include "store/SqlRows.h"

#include <QAbstractTableModel>
#include <QHash>

// Rows read through Sql, shown by a grid. Every row is held, so the model never keeps a read open
// on the database; a window reads the rows again after a change. Captions default to the field
// names.
class SqlRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows these rows instead of the ones before; captions set for a field name stay.
    void setRows(SqlRows rows);
    // The same, for rows read again with the same columns: the rows are changed in place (rows
    // added or removed at the end, every other row's cells changed) instead of reset, so the
    // views keep their state and only repaint what they show. A grid that follows a classroom
    // reads its rows every second; a reset each time costs every view a new layout. Every such
    // update ends with `dataChanged` over the rows kept. Other columns than before, or no rows
    // before or after: a reset.
    void updateRows(SqlRows rows);
    void clearRows() { setRows(SqlRows()); }
    const SqlRows& rows() const { return m_rows; }

    QString fieldName(int column) const { return m_rows.columns().value(column); }
    // The column of a field, in any letter case; -1 when the rows have none.
    int fieldIndex(const QString& field) const { return m_rows.columnIndex(field); }
    // The stored value, as read.
    QVariant value(int row, int column) const { return m_rows.value(row, column); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    SqlRows m_rows;
    QHash<QString, QString> m_captions; // by lower-case field name
};
