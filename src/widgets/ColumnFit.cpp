#include "widgets/ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {
// Room beside a caption's text for the header's margins and sort mark.
constexpr int kCaptionMargin = 16;
// Room beside a cell's text.
constexpr int kCellMargin = 6;
// A text wider than this is cut short (elided) when the grid has no other room.
constexpr int kElidedText = 160;
} // namespace

ColumnFit::ColumnFit(QTableView* grid) : QObject(grid), m_grid(grid) {
    grid->viewport()->installEventFilter(this);
}

void ColumnFit::install(QTableView* grid) {
    new ColumnFit(grid);
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fit(m_grid);
    return QObject::eventFilter(watched, event);
}

void ColumnFit::fit(QTableView* grid, const ContentWidth& content) {
    QHeaderView* header = grid->horizontalHeader();
    const QAbstractItemModel* model = grid->model();
    int available = grid->viewport()->width();
    if (!model || available <= 0)
        return;
    struct Column {
        int index;
        int caption; // what the caption needs
        int cells;   // what the widest cell in view needs
        int need(bool elide) const {
            return std::max(caption, elide ? std::min(cells, kElidedText) : cells);
        }
    };
    const auto measure = [&](int column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        const int cells =
            content ? content(column)
                    : static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(column) +
                          kCellMargin;
        return Column{column,
                      std::max(header->fontMetrics().horizontalAdvance(caption) + kCaptionMargin,
                               header->minimumSectionSize()),
                      cells};
    };
    // In the order the teacher sees them. A stretched last section takes the room the others
    // leave; that room must hold it whole.
    QList<Column> columns;
    const int last = header->logicalIndex(header->count() - 1);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        if (column == last && header->stretchLastSection())
            available -= measure(column).need(false);
        else
            columns.append(measure(column));
    }
    const auto sum = [&columns](const std::function<int(const Column&)>& width) {
        int total = 0;
        for (const Column& column : std::as_const(columns))
            total += width(column);
        return total;
    };
    // Room for every column, at the most with long texts cut short (elided): a column narrower
    // than it needs is widened, and every column gives up the same share of what it does not
    // need until they fit.
    for (const bool elide : {false, true}) {
        const auto wanted = [&](const Column& column) {
            return std::max(header->sectionSize(column.index), column.need(elide));
        };
        if (sum([&](const Column& column) { return column.need(elide); }) > available)
            continue;
        int excess = sum(wanted) - available;
        const int room =
            sum([&](const Column& column) { return wanted(column) - column.need(elide); });
        const double share = room > 0 ? std::min(1.0, double(std::max(excess, 0)) / room) : 0;
        for (const Column& column : std::as_const(columns)) {
            const int spare = wanted(column) - column.need(elide);
            const int taken =
                std::min({spare, static_cast<int>(std::ceil(spare * share)), std::max(excess, 0)});
            excess -= taken;
            if (wanted(column) - taken != header->sectionSize(column.index))
                grid->setColumnWidth(column.index, wanted(column) - taken);
        }
        return;
    }
    // No room for all of them: the grid scrolls, and the columns in view when it is scrolled to
    // the left fill it exactly, so that the first one beyond starts at its edge rather than
    // showing cut in half.
    int shown = 0;
    int used = 0;
    while (shown < columns.size() && used + columns.at(shown).need(false) <= available)
        used += columns.at(shown++).need(false);
    if (shown == 0)
        return;
    int left = available - used;
    for (int i = 0; i < columns.size(); ++i) {
        const Column& column = columns.at(i);
        int width = column.need(false);
        if (i < shown) {
            const int extra = left / (shown - i);
            width += extra;
            left -= extra;
        }
        if (width != header->sectionSize(column.index))
            grid->setColumnWidth(column.index, width);
    }
}
