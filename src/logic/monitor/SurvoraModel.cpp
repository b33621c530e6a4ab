/*
 * Backs the student PC grids. showRows computes the seat states from the rows, hands the rows to
 * SqlRowsModel, and then rebuilds the captions, the true/false word pairs, the centred columns and
 * the Selected position from kColumns, matched by name. data colours each row by its seat state
 * and turns true/false cells into words, or into a check box for Selected. setData accepts only
 * that check box and the columns a subclass makes editable; it writes through write(), reads the
 * table again and emits edited.
 */
#include "logic/monitor/SurvoraModel.h"

#include "records/StudentPcTable.h"
#include "store/Sql.h"

#include <QDebug>

#include <stdexcept>

namespace {
// Text stays left-aligned; Centered and Truth columns are centred, and Truth cells show words or a
// check box.
enum class Look { Text, Centered, Truth };

struct ColumnLook {
    const char* name;
    const char* caption;
    int width;
    Look look;
    // What a true/false column shows for true and for false.
    const char* yes = nullptr;
    const char* no = nullptr;
};

// A field not listed here keeps its own name as header and gets width 80 from columnWidth.
const ColumnLook kColumns[] = {
    {"Selected", "選取", 44, Look::Truth},
    {"StuName", "姓名", 90, Look::Text},
    {"ClassNum", "座號", 48, Look::Centered},
    {"LocalHostName", "電腦名稱", 110, Look::Text},
    {"IP_ADD", "IP 位址", 110, Look::Text},
    {"DisableZY", "禁用注音", 64, Look::Truth, "禁用", "可用"},
    {"IsLinking", "連線中", 56, Look::Truth, "連線", "離線"},
    {"SubtractScore", "扣分標準", 64, Look::Centered},
    {"NowModule", "目前狀態", 130, Look::Text},
    {"memos", "備註", 120, Look::Text},
    {"score", "成績", 56, Look::Centered},
    {"Err", "錯誤", 48, Look::Centered},
    {"TestNum", "場次座號", 72, Look::Centered},
    {"ID", "身分證統一編號", 110, Look::Text},
    {"Tno", "試卷編號", 90, Look::Text},
    {"FileSended", "檔案已繳", 64, Look::Truth, "已繳", "未繳"},
    {"no", "序號", 44, Look::Centered},
};

// The row key read with the list and never shown.
const QString kRowKey = SurvoraModel::rowKeyColumn();

const ColumnLook* lookOf(const QString& column) {
    for (const ColumnLook& look : kColumns) {
        if (column.compare(QLatin1String(look.name), Qt::CaseInsensitive) == 0)
            return &look;
    }
    return nullptr;
}
} // namespace

SurvoraModel::SurvoraModel(QObject* parent) : SqlRowsModel(parent) {}

void SurvoraModel::refresh() {
    load(refreshQuery().statement);
}

// rowid is also read under rowKeyColumn, so write() can address the row when Selected changes.
SqlReader::Query SurvoraModel::refreshQuery() {
    // Rows that tie in TestNum keep their order of arrival.
    return {QStringLiteral("select *, rowid AS ") + kRowKey +
                QStringLiteral(" from survora order by TestNum, rowid"),
            {}};
}

void SurvoraModel::load(const QString& sql) {
    showRows(Sql::rows(sql));
}

void SurvoraModel::showRows(SqlRows rows) {
    // The states are taken before the rows move into the model; m_seats keeps the model's row
    // order.
    m_seats = seatstates::ofRows(rows);
    updateRows(std::move(rows));
    // Reset on every load, since column positions follow the statement; `select *` of different
    // tables gives different layouts.
    m_truthColumns.clear();
    m_centeredColumns.clear();
    m_selectedColumn = -1;
    for (int column = 0; column < columnCount(); ++column) {
        const ColumnLook* look = lookOf(fieldName(column));
        if (!look)
            continue;
        setHeaderData(column, Qt::Horizontal, QString::fromUtf8(look->caption));
        if (look->look == Look::Truth)
            m_truthColumns.insert(column, {QString::fromUtf8(look->yes ? look->yes : ""),
                                           QString::fromUtf8(look->no ? look->no : "")});
        if (look->look != Look::Text)
            m_centeredColumns.insert(column);
        // Matched against the list's spelling, so a field spelled "selected" is still found.
        if (QLatin1String(look->name) == QLatin1String("Selected"))
            m_selectedColumn = column;
    }
}

int SurvoraModel::columnWidth(const QString& column) {
    const ColumnLook* look = lookOf(column);
    return look ? look->width : 80;
}

bool SurvoraModel::isHiddenColumn(const QString& column) const {
    return column == kRowKey;
}

bool SurvoraModel::isEditableText(const QString&) const {
    return false;
}

void SurvoraModel::write(int row, const QString& column, const QVariant& written) {
    if (column.compare(QLatin1String("Selected"), Qt::CaseInsensitive) != 0)
        return;
    // The row is addressed by the RowKey read with the list, not by its position in the grid.
    StudentPcTable().setSelected(value(row, fieldIndex(kRowKey)).toLongLong(), written.toBool());
}

QVariant SurvoraModel::data(const QModelIndex& index, int role) const {
    // Alignment comes first, so centred columns stay centred in every row and role combination
    // that asks for it.
    if (role == Qt::TextAlignmentRole && m_centeredColumns.contains(index.column()))
        return Qt::AlignCenter;
    // Fill and text colour come from the row's state in every column, Selected and word columns
    // included. Rows beyond m_seats fall back to the base model.
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && index.isValid() &&
        index.row() < m_seats.size()) {
        const SeatLook look = seatstates::look(m_seats.at(index.row()).state);
        return role == Qt::BackgroundRole ? look.fill : look.text;
    }
    if (!m_truthColumns.contains(index.column()))
        return SqlRowsModel::data(index, role);
    // Example: IsLinking 1 shows "連線", and 0 shows "離線".
    const bool value = SqlRowsModel::data(index, Qt::DisplayRole).toBool();
    if (index.column() == m_selectedColumn) {
        if (role == Qt::CheckStateRole)
            return value ? Qt::Checked : Qt::Unchecked;
        // Selected shows no text, only its check state.
        return role == Qt::DisplayRole ? QVariant() : SqlRowsModel::data(index, role);
    }
    if (role == Qt::DisplayRole) {
        const auto words = m_truthColumns.value(index.column());
        return value ? words.first : words.second;
    }
    return SqlRowsModel::data(index, role);
}

Qt::ItemFlags SurvoraModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = SqlRowsModel::flags(index);
    // Selected takes precedence: it is checkable and never editable as text.
    if (index.column() == m_selectedColumn)
        flags |= Qt::ItemIsUserCheckable;
    else if (isEditableText(fieldName(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool SurvoraModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    QVariant stored;
    if (role == Qt::CheckStateRole && index.column() == m_selectedColumn)
        stored = value.toInt() == Qt::Checked ? 1 : 0;
    else if (role == Qt::EditRole && isEditableText(fieldName(index.column())))
        stored = value;
    else
        return false;
    // A refused edit leaves the cell as it was; the line says why.
    try {
        write(index.row(), fieldName(index.column()), stored);
    } catch (const SqlError& error) {
        qWarning().noquote() << "score-monitor: an edit of the student PC list was not written:"
                             << error.text();
        return false;
    } catch (const std::invalid_argument& refused) {
        qWarning().noquote() << "score-monitor: an edit of the student PC list was refused:"
                             << fieldName(index.column()) << value.toString() << refused.what();
        return false;
    }
    // The whole table is read again, so seat states and colours follow the edit.
    refresh();
    emit edited();
    return true;
}
