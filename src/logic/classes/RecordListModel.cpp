/*
 * Reads the class or session rows of the table a RecordTable names and serves them to a grid as a
 * flat table model. `reload` replaces the whole list inside a model reset, while `append` and
 * `replace` change one row and signal only that row, so a view keeps its place between full reads.
 * `rowOf` maps a stored row id back to a grid position. The column positions in `data` follow the
 * order in which the SELECT lists its fields, and column 5 is filled only where the table has
 * MaxClass.
 */
#include "logic/classes/RecordListModel.h"

#include "store/Sql.h"

RecordListModel::RecordListModel(const RecordTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {}

// The field list comes from the table description: for classes it reads rowid, ClassName,
// IsVisable, Teacher, CreateDate, MaxClass from RemotClassTable, and for sessions the sixth field
// is left out.
Failure RecordListModel::reload() {
    // Dates are stored as ISO text, so text order is date order; among rows of the same day the
    // one saved last comes first.
    const QString sql =
        QStringLiteral("SELECT rowid, %1, IsVisable, Teacher, CreateDate%2 FROM %3 "
                       "ORDER BY CreateDate DESC, rowid DESC")
            .arg(m_table.keyColumn, m_table.hasMaxClass ? QStringLiteral(", MaxClass") : QString(),
                 m_table.table);
    // Rows gather in a local list, so the model changes only inside the reset below, whether or
    // not the query failed.
    QList<Record> records;
    Failure failure;
    try {
        for (const QVariantList& row : Sql::rows(sql))
            records.append({row[0].toLongLong(), row[1].toString(), row[2].toString(),
                            row[3].toString(), row[4].toString(),
                            m_table.hasMaxClass ? row[5] : QVariant()});
    } catch (const SqlError& error) {
        failure = error.text();
    }
    // The reset runs on failure too, so the grid drops the rows it showed before.
    beginResetModel();
    m_records = records;
    endResetModel();
    return failure;
}

// A linear scan that returns the first row with that id, so it costs one pass per call.
int RecordListModel::rowOf(qint64 rowId) const {
    for (int row = 0; row < m_records.size(); ++row) {
        if (m_records.at(row).rowId == rowId)
            return row;
    }
    return -1;
}

// The new row goes at the end even though it is the newest; only `reload` puts it back at the top.
// The returned index is the old size: with three rows it is 3.
int RecordListModel::append(const Record& record) {
    const int row = static_cast<int>(m_records.size());
    beginInsertRows(QModelIndex(), row, row);
    m_records.append(record);
    endInsertRows();
    return row;
}

// `row` must already exist, because QList's indexing does not grow the list; every column of that
// row is reported changed.
void RecordListModel::replace(int row, const Record& record) {
    m_records[row] = record;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.columns.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    // Only the display and edit roles carry values; every other role gets an empty variant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Record& record = m_records.at(index.row());
    switch (index.column()) {
    case 0:
        return record.rowId;
    case 1:
        return record.key;
    case 2:
        return record.visible;
    case 3:
        return record.teacher;
    case 4:
        // The time part is always midnight: show the day alone.
        return record.createDate.left(10);
    // Sessions leave maxClass as an empty variant, and their description has five columns, so this
    // column is never asked for.
    case 5:
        return record.maxClass;
    default:
        return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and sections outside the description go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_table.columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_table.columns.at(section).caption;
}
