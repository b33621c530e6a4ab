#include "widgets/GridLook.h"

#include "widgets/CachedScrollBar.h"
#include "widgets/ColumnFit.h"
#include "widgets/GridCellDelegate.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace gridlook {
QTableView* make(const QString& name, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setItemDelegate(new GridCellDelegate(grid));
    grid->setHorizontalScrollBar(new CachedScrollBar(Qt::Horizontal, grid));
    grid->setVerticalScrollBar(new CachedScrollBar(Qt::Vertical, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setHighlightSections(false);
    // Content widths are measured on the rows in view and a few more, never on every row.
    grid->horizontalHeader()->setResizeContentsPrecision(50);
    ColumnFit::install(grid);
    return grid;
}

void setWidth(QTableView* grid, int column, int width, int widestContent) {
    const QAbstractItemView* view = grid;
    const QHeaderView* header = grid->horizontalHeader();
    const int content = std::min(view->sizeHintForColumn(column), widestContent);
    // The caption is measured as well: a header not yet polished underestimates its sections.
    const int caption = header->fontMetrics().horizontalAdvance(
                            grid->model()->headerData(column, Qt::Horizontal).toString()) +
                        16;
    grid->setColumnWidth(column,
                         std::max({width, header->sectionSizeHint(column), content, caption}));
}
} // namespace gridlook
