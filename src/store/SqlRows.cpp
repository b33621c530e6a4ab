/*
 * Keeps a finished query's column names and rows, and finds a column by name with a linear,
 * case-insensitive scan.
 */
#include "store/SqlRows.h"

SqlRows::SqlRows(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

int SqlRows::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        // When two columns differ only in letter case, the first one wins.
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant SqlRows::value(int row, const QString& column) const {
    const int index = columnIndex(column);
    // `row` must be in range; a column missing from that row gives an invalid QVariant through
    // QList::value.
    return index < 0 ? QVariant() : m_rows[row].value(index);
}

QVariantList SqlRows::column(int column) const {
    QVariantList values;
    values.reserve(m_rows.size());
    for (const QVariantList& row : m_rows)
        values.append(row.value(column));
    return values;
}
