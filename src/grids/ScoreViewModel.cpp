/*
 * Reads one table's rows for a score grid through a single statement built from the fields, the
 * filter and the header sort, and keeps them bound until unbind(). Changes are noticed through a
 * fingerprint, a one-row summary of the whole table. requeryIfChanged() compares it here, while
 * refreshQueries() and takeRefresh() let a reading made elsewhere be handed in and shown only when
 * it still matches the current queries. Each reading ends in showRows(), which finds the tick and
 * key columns again, sets the captions and emits reread(). The Selected column is drawn as a check
 * box, and its changes are written straight to the table.
 */
#include "grids/ScoreViewModel.h"

#include "core/AppContext.h"
#include "records/CollectionTables.h"
#include "store/ErrorLog.h"
#include "store/Sql.h"

namespace {
// The row's key, read with the view's fields and never shown.
const QString kRowKey = QStringLiteral("RowKey");
const QString kDesc = QStringLiteral("desc");
} // namespace

ScoreViewModel::ScoreViewModel(const AppContext& context, QString table, QString fields,
                               ColumnLayout::Grid grid, QString sumColumn, QObject* parent)
    : SqlRowsModel(parent), m_context(context), m_table(std::move(table)),
      m_fields(std::move(fields)), m_grid(grid), m_sumColumn(std::move(sumColumn)) {}

void ScoreViewModel::show(const Filter& filter) {
    m_filter = filter;
    m_sort.clear();
    m_bound = true;
    read(true);
}

void ScoreViewModel::unbind() {
    m_bound = false;
    m_fingerprint.clear();
    clearRows();
    emit reread(true);
}

void ScoreViewModel::requery() {
    if (m_bound)
        read(false);
}

bool ScoreViewModel::requeryIfChanged() {
    if (!m_bound || fingerprint() == m_fingerprint)
        return false;
    read(false);
    return true;
}

QList<SqlReader::Query> ScoreViewModel::refreshQueries() const {
    if (!m_bound)
        return {};
    return {fingerprintQuery(), rowsQuery()};
}

bool ScoreViewModel::takeRefresh(const QList<SqlReader::Query>& queries,
                                 const QList<SqlRows>& rows) {
    // Queries built before a later show() or sort no longer equal the current ones, so their rows
    // are refused rather than shown under the wrong filter or order.
    if (!m_bound || rows.size() != 2 || queries != refreshQueries())
        return false;
    // Rows whose fingerprint equals the last reading's change nothing and are not shown again.
    const QString fingerprint = fingerprintOf(rows[0].isEmpty() ? QVariantList() : rows[0].row(0));
    if (fingerprint == m_fingerprint)
        return false;
    m_fingerprint = fingerprint;
    showRows(rows[1], false);
    return true;
}

SqlReader::Query ScoreViewModel::rowsQuery() const {
    // A header sort comes first and the view's own order breaks its ties, e.g. "Score desc,"
    // followed by the filter's order.
    const QString order =
        m_sort.isEmpty() ? m_filter.order : m_sort + QLatin1Char(',') + m_filter.order;
    return {QStringLiteral("select ") + m_fields + QStringLiteral(",rowid AS ") + kRowKey +
                QStringLiteral(" from ") + m_table + m_filter.where + QStringLiteral(" order by ") +
                order,
            m_filter.values};
}

void ScoreViewModel::read(bool newView) {
    // The count moves before the query runs, so a reading made elsewhere while this one is under
    // way already counts as older.
    ++m_readingsHere;
    const SqlReader::Query query = rowsQuery();
    SqlRows rows;
    try {
        rows = Sql::rows(query.statement, query.values);
    } catch (const SqlError&) {
        // A failed reading leaves the grid empty and unbound before the error goes on to the
        // caller.
        unbind();
        throw;
    }
    // The fingerprint is taken after the rows, so the next check compares against this reading.
    m_fingerprint = fingerprint();
    showRows(std::move(rows), newView);
}

void ScoreViewModel::showRows(SqlRows rows, bool newView) {
    if (newView)
        setRows(std::move(rows));
    else
        updateRows(std::move(rows));
    applyCaptions();
    emit reread(newView);
}

SqlReader::Query ScoreViewModel::fingerprintQuery() const {
    // Count, largest rowid, latest UploadDay and the sum of the score column. Adding or removing a
    // row changes the fingerprint, and so does any change in the sum column.
    return {QStringLiteral("select count(*), max(rowid), max(UploadDay), total(") + m_sumColumn +
                QStringLiteral(") from ") + m_table,
            {}};
}

QString ScoreViewModel::fingerprint() const {
    try {
        const SqlReader::Query query = fingerprintQuery();
        return fingerprintOf(Sql::firstRow(query.statement).value_or(QVariantList()));
    } catch (const SqlError& error) {
        // Unknown: read again (a reading that fails too is the caller's to report).
        ErrorLog(m_context.settings).write(QStringLiteral("ScoreGrid_Refresh"), error);
        // "?" never equals a fingerprint built from a row of values or an empty row, so the next
        // check reads the rows again.
        return QStringLiteral("?");
    }
}

QString ScoreViewModel::fingerprintOf(const QVariantList& row) {
    QStringList parts;
    for (const QVariant& value : row)
        parts << value.toString();
    return parts.join(QLatin1Char('|'));
}

void ScoreViewModel::applyCaptions() {
    // Column positions are found again after every reading, because ticking, sorting and the key
    // lookups depend on them.
    m_selectedColumn = fieldIndex(QStringLiteral("Selected"));
    m_keyColumn = fieldIndex(kRowKey);
    for (int column = 0; column < columnCount(); ++column) {
        const ColumnLayout::Look look = this->look(column);
        if (look.caption)
            setHeaderData(column, Qt::Horizontal, *look.caption);
    }
}

QString ScoreViewModel::nextSort(const QString& current, const QString& field) {
    const QStringList parts = current.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(field, Qt::CaseInsensitive) == 0) {
        const bool descending =
            parts.size() > 1 && parts.at(1).compare(kDesc, Qt::CaseInsensitive) == 0;
        // Clicking the sorted field again flips it: "Score desc" becomes "Score", and "Score"
        // becomes "Score desc". Any other field starts descending.
        return descending ? field : field + QLatin1Char(' ') + kDesc;
    }
    return field + QLatin1Char(' ') + kDesc;
}

bool ScoreViewModel::sortByColumn(int column) {
    const QString field = fieldName(column);
    if (!m_bound || field.isEmpty() || column == m_keyColumn ||
        field.compare(QLatin1String("Selected"), Qt::CaseInsensitive) == 0 || rowCount() == 0)
        return false;
    const QString previous = m_sort;
    m_sort = nextSort(m_sort, field);
    try {
        read(true);
    } catch (const SqlError& error) {
        // The earlier sort is put back, but read() has already unbound the model, so the grid
        // stays empty until the next show().
        m_sort = previous;
        ErrorLog(m_context.settings).write(QStringLiteral("ScoreGrid_HeadClick"), error);
        return false;
    }
    return true;
}

ColumnLayout::Look ScoreViewModel::look(int column) const {
    // The row key column takes its own look, never ColumnLayout's.
    if (column == m_keyColumn)
        return {std::nullopt, std::nullopt, true};
    return ColumnLayout::look(m_grid, fieldName(column), m_context.review.subject);
}

QVariant ScoreViewModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    if (index.column() != m_selectedColumn)
        return SqlRowsModel::data(index, role);
    // A nonzero stored value counts as ticked. The cell shows only the check box, with no text.
    const bool ticked = SqlRowsModel::data(index, Qt::DisplayRole).toInt() != 0;
    if (role == Qt::CheckStateRole)
        return ticked ? Qt::Checked : Qt::Unchecked;
    return role == Qt::DisplayRole ? QVariant() : SqlRowsModel::data(index, role);
}

Qt::ItemFlags ScoreViewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = SqlRowsModel::flags(index);
    if (index.column() == m_selectedColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ScoreViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != m_selectedColumn || m_keyColumn < 0)
        return false;
    // The tick is written by rowid, and the rows are then read again without laying the columns
    // out anew, so the teacher's widths stay.
    const qint64 key = this->value(index.row(), m_keyColumn).toLongLong();
    try {
        CollectionTables::setTick(m_table, key, value.toInt() == Qt::Checked);
        read(false);
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("ScoreGrid_Tick"), error);
        return false;
    }
    return true;
}
