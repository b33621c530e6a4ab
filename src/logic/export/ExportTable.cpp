/*
 * Builds and orders the export's picture of a score grid. fromModel copies a model's rows, reading
 * column 0 only for its check state; it leaves testMode and subject at their defaults. orderBySeat
 * finds the seat columns by name through columnOf and sorts with compareSeats. fields and captions
 * list the two texts of each column in column order.
 */
#include "logic/export/ExportTable.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace {
// Seat numbers compare as numbers when both are ("5" before "12"), else as texts; an empty seat
// comes after every other.
int compareSeats(const QVariant& a, const QVariant& b) {
    const QString left = a.isNull() ? QString() : a.toString().trimmed();
    const QString right = b.isNull() ? QString() : b.toString().trimmed();
    // An empty seat sorts last: with only the left empty, 1 - 0 = 1 puts it after the right; two
    // empty seats give 0.
    if (left.isEmpty() || right.isEmpty())
        return int(left.isEmpty()) - int(right.isEmpty());
    bool leftNumber = false;
    bool rightNumber = false;
    const qlonglong l = left.toLongLong(&leftNumber);
    const qlonglong r = right.toLongLong(&rightNumber);
    // For "5" against "12", both parse, so 5 < 12 gives -1. For "12" against "5A", the texts are
    // compared and "1" < "5" gives -1.
    if (leftNumber && rightNumber)
        return l < r ? -1 : (l > r ? 1 : 0);
    return left.compare(right);
}
} // namespace

int ExportTable::columnOf(const QString& field) const {
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QStringList ExportTable::fields() const {
    QStringList names;
    for (const Column& column : columns)
        names << column.field;
    return names;
}

QStringList ExportTable::captions() const {
    QStringList texts;
    for (const Column& column : columns)
        texts << column.caption;
    return texts;
}

bool ExportTable::anyTicked() const {
    for (const Row& row : rows) {
        if (row.ticked)
            return true;
    }
    return false;
}

void ExportTable::orderBySeat() {
    QList<int> keys;
    if (testMode) {
        keys << columnOf(QStringLiteral("TestNum"));
    } else {
        keys << columnOf(QStringLiteral("ClassName")) << columnOf(QStringLiteral("ClassNum"));
    }
    // A missing column is dropped from the keys. So a practice table with ClassNum but no
    // ClassName sorts by ClassNum alone.
    keys.removeAll(-1);
    if (keys.isEmpty())
        return;
    // stable_sort keeps rows with equal seats in the view's order. The comparator decides at the
    // first key that differs, and a row too short for a key reads a null value, which sorts last.
    std::stable_sort(rows.begin(), rows.end(), [&keys](const Row& a, const Row& b) {
        for (const int key : std::as_const(keys)) {
            if (const int order = compareSeats(a.values.value(key), b.values.value(key)))
                return order < 0;
        }
        return false;
    });
}

ExportTable ExportTable::fromModel(QAbstractItemModel& model, const QStringList& fields) {
    // Lazily loaded rows are fetched first; otherwise rowCount would count only the batch fetched
    // so far.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    ExportTable table;
    QList<int> kept;
    // Stops at whichever is shorter, the model's columns or the field names. `kept` records the
    // model column behind each table column, so the values line up with table.columns.
    for (int column = 1; column < model.columnCount() && column < fields.size(); ++column) {
        if (fields.at(column).isEmpty())
            continue;
        kept << column;
        table.columns.append(
            {fields.at(column), model.headerData(column, Qt::Horizontal).toString()});
    }
    const int count = model.rowCount();
    table.rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        Row entry;
        // Only a full Qt::Checked counts as ticked; a partly checked box does not.
        entry.ticked = model.data(model.index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
        entry.values.reserve(kept.size());
        for (const int column : std::as_const(kept))
            entry.values << model.data(model.index(row, column), Qt::EditRole);
        table.rows.append(std::move(entry));
    }
    return table;
}
