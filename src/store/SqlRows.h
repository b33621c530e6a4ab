#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

// The rows of a finished query: every row already fetched, so holding them keeps no read open
// on the database.
class SqlRows {
public:
    SqlRows() = default;
    SqlRows(QStringList columns, QList<QVariantList> rows);

    int size() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QStringList& columns() const { return m_columns; }
    // The position of a column by name, in any letter case; -1 when there is none.
    int columnIndex(const QString& name) const;

    const QVariantList& row(int row) const { return m_rows[row]; }
    QVariant value(int row, int column) const { return m_rows[row].value(column); }
    // An invalid QVariant when the query has no such column.
    QVariant value(int row, const QString& column) const;
    // Every row's value of one column.
    QVariantList column(int column) const;

    QList<QVariantList>::const_iterator begin() const { return m_rows.cbegin(); }
    QList<QVariantList>::const_iterator end() const { return m_rows.cend(); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};
