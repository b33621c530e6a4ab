/*
 * Presents one score table as a read-only grid with a tickable Selected column. show binds a
 * filter and reads. read selects the given fields plus rowid as a hidden key, applies the filter's
 * WHERE clause, and puts the user's sort ahead of the filter's order. On failure read unbinds and
 * throws. fingerprint sums the table up in one string, and requeryIfChanged rereads only when that
 * string differs. Header clicks cycle the sort; ticking a row updates it by rowid and rereads, and
 * reread tells views whether the view is new.
 */
#include "ScoreViewModel.h"

#include "shell/AppContext.h"
#include "store/Database.h"
#include "ViewSql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The row's key, read with the view's fields and never shown.
const QString kRowKey = QStringLiteral("RowKey");
const QString kDesc = QStringLiteral("desc");
} // namespace

ScoreViewModel::ScoreViewModel(const AppContext& context, QString table, QString fields,
                               ColumnLayout::Grid grid, QString sumColumn, QObject* parent)
    : QSqlQueryModel(parent), m_context(context), m_table(std::move(table)),
      m_fields(std::move(fields)), m_grid(grid), m_sumColumn(std::move(sumColumn)) {}

void ScoreViewModel::show(const Filter& filter) {
    m_filter = filter;
    // A new filter drops the user's sort and starts from the filter's own order.
    m_sort.clear();
    m_bound = true;
    read(true);
}

void ScoreViewModel::unbind() {
    m_bound = false;
    m_fingerprint.clear();
    clear();
    // reread(true) tells views to treat the emptied model as a new view.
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

void ScoreViewModel::read(bool newView) {
    // User sort "Score desc" with filter order "TestNum" gives "Score desc,TestNum", so the
    // filter's order still breaks ties.
    const QString order =
        m_sort.isEmpty() ? m_filter.order : m_sort + QLatin1Char(',') + m_filter.order;
    const QString sql = QStringLiteral("select ") + m_fields + QStringLiteral(",rowid AS ") +
                        kRowKey + QStringLiteral(" from ") + m_table + m_filter.where +
                        QStringLiteral(" order by ") + order;
    QSqlQuery query(Database::connection());
    bool ok = query.prepare(sql);
    // Values bind in order, one per '?' in the filter's WHERE clause.
    for (const QVariant& value : std::as_const(m_filter.values))
        query.addBindValue(value);
    ok = ok && query.exec();
    if (!ok) {
        const QString reason = sql + QStringLiteral("：") + query.lastError().text();
        // Unbinding first leaves the model empty and unbound, so requery does nothing until the
        // next show.
        unbind();
        throw ViewSql::Failure{reason};
    }
    // The fingerprint saved here is what requeryIfChanged later compares against.
    m_fingerprint = fingerprint();
    setQuery(std::move(query));
    applyCaptions();
    emit reread(newView);
}

QString ScoreViewModel::fingerprint() const {
    try {
        QSqlQuery query =
            ViewSql::run(QStringLiteral("select count(*), max(rowid), max(UploadDay), "
                                        "total(") +
                         m_sumColumn + QStringLiteral(") from ") + m_table);
        if (!query.next())
            return QString();
        QStringList parts;
        // The four aggregates joined with '|': a table of 3 rows with max rowid 9 starts "3|9|".
        for (int column = 0; column < 4; ++column)
            parts << query.value(column).toString();
        return parts.join(QLatin1Char('|'));
    } catch (const ViewSql::Failure&) {
        // Unknown: read again.
        return QStringLiteral("?");
    }
}

void ScoreViewModel::applyCaptions() {
    const QSqlRecord fields = record();
    m_selectedColumn = fields.indexOf(QStringLiteral("Selected"));
    m_keyColumn = fields.indexOf(kRowKey);
    for (int column = 0; column < fields.count(); ++column) {
        // Only columns with a caption get a header; the others keep their field name.
        const ColumnLayout::Look look = this->look(column);
        if (look.caption)
            setHeaderData(column, Qt::Horizontal, *look.caption);
    }
}

QString ScoreViewModel::nextSort(const QString& current, const QString& field) {
    const QStringList parts = current.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Clicking Score cycles "" → "Score desc" → "Score" → "Score desc"; clicking another field
    // starts it at "desc" and drops the previous sort field.
    if (!parts.isEmpty() && parts.first().compare(field, Qt::CaseInsensitive) == 0) {
        const bool descending =
            parts.size() > 1 && parts.at(1).compare(kDesc, Qt::CaseInsensitive) == 0;
        return descending ? field : field + QLatin1Char(' ') + kDesc;
    }
    return field + QLatin1Char(' ') + kDesc;
}

bool ScoreViewModel::sortByColumn(int column) {
    const QString field = fieldName(column);
    // The key column, the Selected column, an unbound model and an empty grid are not sortable.
    if (!m_bound || field.isEmpty() || column == m_keyColumn ||
        field.compare(QLatin1String("Selected"), Qt::CaseInsensitive) == 0 || rowCount() == 0)
        return false;
    const QString previous = m_sort;
    m_sort = nextSort(m_sort, field);
    try {
        read(true);
    } catch (const ViewSql::Failure& failure) {
        // The previous sort is restored, but read has already unbound the model, so the grid stays
        // empty until the next show.
        m_sort = previous;
        ViewSql::log(m_context, QStringLiteral("ScoreGrid_HeadClick"), failure);
        return false;
    }
    return true;
}

int ScoreViewModel::totalRows() {
    // QSqlQueryModel fetches rows in batches, so every remaining row is fetched before counting.
    while (canFetchMore())
        fetchMore();
    return rowCount();
}

QString ScoreViewModel::fieldName(int column) const {
    return record().fieldName(column);
}

ColumnLayout::Look ScoreViewModel::look(int column) const {
    // The hidden key column gets a fixed look instead of the grid's layout.
    if (column == m_keyColumn)
        return {std::nullopt, std::nullopt, true};
    return ColumnLayout::look(m_grid, fieldName(column), m_context.review.subject);
}

QVariant ScoreViewModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    if (index.column() != m_selectedColumn)
        return QSqlQueryModel::data(index, role);
    const bool ticked = QSqlQueryModel::data(index, Qt::DisplayRole).toInt() != 0;
    if (role == Qt::CheckStateRole)
        return ticked ? Qt::Checked : Qt::Unchecked;
    // The Selected column shows only its check box: display text is empty, other roles pass
    // through.
    return role == Qt::DisplayRole ? QVariant() : QSqlQueryModel::data(index, role);
}

Qt::ItemFlags ScoreViewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QSqlQueryModel::flags(index);
    if (index.column() == m_selectedColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ScoreViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != m_selectedColumn || m_keyColumn < 0)
        return false;
    const QVariant key = QSqlQueryModel::data(this->index(index.row(), m_keyColumn));
    // Qt::Checked arrives as its integer value, so any other state counts as unticked.
    const bool ticked = value.toInt() == Qt::Checked;
    try {
        // The row is found by the hidden rowid key, then the whole view is reread so the grid
        // shows the stored value.
        ViewSql::run(QStringLiteral("update ") + m_table +
                         QStringLiteral(" set Selected=? where rowid=?"),
                     {ticked ? 1 : 0, key});
        read(false);
    } catch (const ViewSql::Failure& failure) {
        ViewSql::log(m_context, QStringLiteral("ScoreGrid_Tick"), failure);
        // The failure is logged and false returned, so the view keeps its previous state.
        return false;
    }
    return true;
}
