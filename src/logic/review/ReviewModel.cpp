/*
 * Holds every row read for a review view in m_rows, each row ending with its key, and keeps the
 * shown order as positions in m_shown. read() fetches the first kFirstRows rows and queues
 * finishReading() on the event loop. finishReading() reads the whole query and either appends the
 * new rows or resets the model when the earlier rows no longer lead the result. Sorting reorders
 * m_rows, and the seat filter rebuilds m_shown through showShownRows(). Ticks and seat edits are
 * written to the table before the cached cell changes.
 */
#include "logic/review/ReviewModel.h"

#include "grids/ScoreViewModel.h"
#include "records/CollectionTables.h"
#include "store/Sql.h"

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace {
const QString kSelected = QStringLiteral("Selected");
const QString kSeat = QStringLiteral("TestNum");

// Only these types compare by value. Any other type, strings included, falls back to a text
// comparison.
bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The order of a sort: missing values first, numbers by value, text without regard to case (as
// the database compares it).
int compare(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // Gives -1, 0 or 1. For example 3 against 7.5 gives 0 - 1 = -1.
        return int(x > y) - int(x < y);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}
} // namespace

ReviewModel::ReviewModel(Use use, QObject* parent) : QAbstractTableModel(parent), m_use(use) {}

void ReviewModel::read(const ReviewQuery& query, ColumnLayout::Grid grid, const QString& subject) {
    // All state is reset inside one reset bracket, so views never see a half-cleared model.
    beginResetModel();
    m_query = query;
    m_grid = grid;
    m_subject = subject;
    m_sort.clear();
    m_fields.clear();
    m_rows.clear();
    m_shown.clear();
    m_selected = -1;
    m_seat = -1;
    m_onlySeat.reset();
    m_pending = false;
    // Numbering this read makes a queued fetch belonging to any earlier read do nothing.
    ++m_reading;
    try {
        // The limit is bound as the last parameter, after the query's own values.
        const SqlRows rows = Sql::rows(query.keyedStatement() + QStringLiteral(" LIMIT ?"),
                                       query.values() + QVariantList{kFirstRows});
        m_fields = rows.columns();
        // Drops the trailing key column, which stays only in m_rows.
        m_fields.removeLast();
        m_rows = QList<QVariantList>(rows.begin(), rows.end());
        // A full first batch may mean there are more rows. When the table holds exactly 200, the
        // later read finds the same count and returns without a change.
        m_pending = rows.size() == kFirstRows;
    } catch (...) {
        m_fields.clear();
        endResetModel();
        throw;
    }
    m_selected = columnOf(kSelected);
    m_seat = columnOf(kSeat);
    showShownRows();
    endResetModel();
    if (m_pending)
        QTimer::singleShot(0, this, [this, reading = m_reading] {
            if (reading != m_reading)
                return;
            fetchMore(QModelIndex());
        });
}

void ReviewModel::finishReading() {
    if (!m_pending)
        return;
    // Cleared before the read, so a failed read is not retried and leaves the view empty.
    m_pending = false;
    SqlRows all;
    try {
        all = Sql::rows(m_query.keyedStatement(), m_query.values());
    } catch (...) {
        beginResetModel();
        m_rows.clear();
        m_shown.clear();
        endResetModel();
        throw;
    }
    // Rows filed meanwhile may sort among those shown: then the view is shown afresh.
    bool samePrefix = all.size() >= m_rows.size();
    for (qsizetype row = 0; samePrefix && row < m_rows.size(); ++row)
        samePrefix = all.row(static_cast<int>(row)).constLast() == m_rows[row].constLast();
    if (!samePrefix) {
        beginResetModel();
        m_rows = QList<QVariantList>(all.begin(), all.end());
        showShownRows();
        endResetModel();
        return;
    }
    if (all.size() == m_rows.size())
        return;
    const int first = rowCount();
    // With 200 rows held and 350 read, this inserts rows 200 to 200 + 350 - 200 - 1 = 349.
    beginInsertRows(QModelIndex(), first, first + all.size() - static_cast<int>(m_rows.size()) - 1);
    m_rows = QList<QVariantList>(all.begin(), all.end());
    showShownRows();
    endInsertRows();
}

QString ReviewModel::fieldName(int column) const {
    return m_fields.value(column);
}

int ReviewModel::columnOf(const QString& field) const {
    for (int column = 0; column < m_fields.size(); ++column) {
        if (m_fields[column].compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

ColumnLayout::Look ReviewModel::look(int column) const {
    return ColumnLayout::look(m_grid, fieldName(column), m_subject);
}

const QVariant& ReviewModel::cell(int row, int column) const {
    // row is a shown position, which m_shown maps to the row's place in m_rows.
    return m_rows[m_shown[row]][column];
}

QVariant ReviewModel::value(int row, const QString& field) const {
    const int column = columnOf(field);
    return column < 0 ? QVariant() : cell(row, column);
}

qint64 ReviewModel::rowKey(int row) const {
    return m_rows[m_shown[row]].constLast().toLongLong();
}

QList<qint64> ReviewModel::shownKeys() const {
    QList<qint64> keys;
    keys.reserve(m_shown.size());
    for (int row = 0; row < m_shown.size(); ++row)
        keys << rowKey(row);
    return keys;
}

bool ReviewModel::isTicked(int row) const {
    // A view with no Selected column has no ticked rows.
    return m_selected >= 0 && cell(row, m_selected).toInt() != 0;
}

bool ReviewModel::hasTickedRow() const {
    for (int row = 0; row < m_shown.size(); ++row) {
        if (isTicked(row))
            return true;
    }
    return false;
}

void ReviewModel::setAllTicked(bool ticked) {
    if (m_selected < 0 || m_shown.isEmpty())
        return;
    // The table is written first, in one transaction. If it throws, the cached ticks stay as they
    // were.
    Sql::transaction([&] {
        for (int row = 0; row < m_shown.size(); ++row)
            CollectionTables::setTick(m_query.tableName(), rowKey(row), ticked);
    });
    for (const int position : std::as_const(m_shown))
        m_rows[position][m_selected] = ticked ? 1 : 0;
    // Covers the whole Selected column of the shown rows.
    emit dataChanged(index(0, m_selected), index(rowCount() - 1, m_selected));
}

bool ReviewModel::sortByColumn(int column) {
    const QString field = fieldName(column);
    // The Selected column and an empty view are never sorted.
    if (field.isEmpty() || column == m_selected || m_shown.isEmpty())
        return false;
    m_sort = ScoreViewModel::nextSort(m_sort, field);
    const bool descending = m_sort.endsWith(QStringLiteral(" desc"));
    beginResetModel();
    // A stable sort sorts all rows, shown or not. Equal values keep their earlier order, so a
    // previous sort breaks the ties.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [column, descending](const QVariantList& a, const QVariantList& b) {
                         const int order = compare(a[column], b[column]);
                         return descending ? order > 0 : order < 0;
                     });
    // The seat filter is applied again over the new order.
    showShownRows();
    endResetModel();
    return true;
}

void ReviewModel::showOnlySeat(const QString& seat) {
    if (m_seat < 0)
        return;
    beginResetModel();
    m_onlySeat = seat;
    showShownRows();
    endResetModel();
}

void ReviewModel::showShownRows() {
    m_shown.resize(m_rows.size());
    // Starts from every position in order. The filter below may then remove some of them.
    std::iota(m_shown.begin(), m_shown.end(), 0);
    if (!m_onlySeat)
        return;
    m_shown.removeIf([this](int position) {
        const QVariant& value = m_rows[position][m_seat];
        // A row without a seat number is shown with the empty seat number.
        return value.toString() != *m_onlySeat;
    });
}

int ReviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int ReviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant ReviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Every cell is centred, whatever its role.
    if (role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    // The tick column offers only a check state, never text.
    if (index.column() == m_selected) {
        if (role == Qt::CheckStateRole)
            return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(index.row(), index.column());
    return {};
}

QVariant ReviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The layout caption is used when there is one, otherwise the field name.
    return look(section).caption.value_or(fieldName(section));
}

Qt::ItemFlags ReviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_use == Use::Review && index.column() == m_selected)
        flags |= Qt::ItemIsUserCheckable;
    if (m_use == Use::SeatEditing && index.column() == m_seat)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ReviewModel::isSeatNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    return digits.match(text).hasMatch();
}

bool ReviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the one column that this use unlocks takes data: ticks in Review, seat numbers in
    // SeatEditing.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)))
        return false;
    const qint64 key = rowKey(index.row());
    QVariant stored;
    try {
        if (index.column() == m_selected && role == Qt::CheckStateRole) {
            const bool ticked = value.toInt() == Qt::Checked;
            CollectionTables::setTick(m_query.tableName(), key, ticked);
            stored = ticked ? 1 : 0;
        } else if (index.column() == m_seat && role == Qt::EditRole) {
            const QString seat = value.toString().trimmed();
            // "12" and "0301" pass this check, but "12345" and "03a1" do not. Note that a seat
            // number of fewer than four digits is still faulty at import.
            if (!isSeatNumber(seat))
                return false;
            CollectionTables::setSeatNumber(key, seat);
            stored = seat;
        } else {
            return false;
        }
    } catch (const SqlError& error) {
        emit writeFailed(index.column() == m_seat ? QStringLiteral("TDBGrid1_Edit")
                                                  : QStringLiteral("TDBGrid1_Tick"),
                         error.text());
        return false;
    }
    // The cache changes only after the table write succeeded.
    m_rows[m_shown[index.row()]][index.column()] = stored;
    emit dataChanged(index, index);
    if (index.column() == m_seat)
        emit seatChanged();
    return true;
}

bool ReviewModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_pending;
}

void ReviewModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    try {
        // Turns a thrown error into readFailed, because a view calls this with no command to catch
        // it.
        finishReading();
    } catch (const SqlError& error) {
        emit readFailed(error.text());
    }
}
