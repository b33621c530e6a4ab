/*
 * Caches cell widths for one QTableView, held in a single ContentWidths that is a direct child of
 * the grid. widestInView walks the rows in view in visual order and asks widthOf for each cell.
 * widthOf keys each cell by column, check state and display text, and calls sizeHintForIndex only
 * when the key is new.
 */
#include "windows/monitor/ContentWidths.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace {
// Every text of a full hall is a few thousand; more means texts that come and go.
constexpr qsizetype kMostRemembered = 50000;
} // namespace

ContentWidths::ContentWidths(QTableView* grid) : QObject(grid), m_grid(grid) {
    setObjectName(QStringLiteral("contentWidths"));
}

ContentWidths& ContentWidths::of(QTableView* grid) {
    // Looking among direct children only finds the object made for this grid and not one made for
    // a nested grid.
    if (auto* widths = grid->findChild<ContentWidths*>(QString(), Qt::FindDirectChildrenOnly))
        return *widths;
    return *new ContentWidths(grid);
}

int ContentWidths::widestInView(int column) {
    const QAbstractItemModel* model = m_grid->model();
    if (!model || model->rowCount() == 0)
        return 0;
    const QHeaderView* rows = m_grid->verticalHeader();
    // visualIndexAt gives -1 when no row is at the top, so the walk is clamped to start at row 0.
    const int first = std::max(0, rows->visualIndexAt(0));
    int last = rows->visualIndexAt(m_grid->viewport()->height());
    // For a hidden grid, or a viewport taller than its rows, the walk runs to the last row and is
    // still capped by the precision below.
    if (!m_grid->isVisible() || last < 0)
        last = model->rowCount() - 1;
    // Counts only rows that are not hidden. With a precision of 0 or -1, ++measured never equals
    // it, so every row in range is measured.
    const int most = rows->resizeContentsPrecision();
    int widest = 0;
    int measured = 0;
    for (int visual = first; visual <= last; ++visual) {
        const int row = rows->logicalIndex(visual);
        if (m_grid->isRowHidden(row))
            continue;
        widest = std::max(widest, widthOf(model->index(row, column)));
        if (++measured == most)
            break;
    }
    // The extra pixel leaves room for the grid line.
    return m_grid->showGrid() ? widest + 1 : widest;
}

int ContentWidths::widthOf(const QModelIndex& index) {
    const QVariant tick = index.data(Qt::CheckStateRole);
    const QString key = QString::number(index.column()) + QLatin1Char('|') +
                        (tick.isValid() ? QString::number(tick.toInt()) : QString()) +
                        QLatin1Char('|') + index.data(Qt::DisplayRole).toString();
    const auto known = m_widths.constFind(key);
    if (known != m_widths.cend())
        return *known;
    // The whole cache is dropped instead of evicting single entries: at 50000 keys, the next new
    // text empties the hash before it is inserted.
    if (m_widths.size() >= kMostRemembered)
        m_widths.clear();
    const int width = m_grid->sizeHintForIndex(index).width();
    m_widths.insert(key, width);
    return width;
}
