#include "ReviewGrid.h"

#include "ReviewModel.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace {
// Content wider than this is elided rather than widening its column further.
constexpr int kWidestContent = 320;
} // namespace

namespace reviewgrid {
QTableView* make(const QString& name, ReviewModel& model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(&model);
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
    return grid;
}

void applyLayout(QTableView* grid, const ReviewModel& model) {
    const QAbstractItemView* view = grid;
    QHeaderView* header = grid->horizontalHeader();
    for (int column = 0; column < model.columnCount(); ++column) {
        const ColumnLayout::Look look = model.look(column);
        grid->setColumnHidden(column, look.hidden);
        if (look.hidden)
            continue;
        const int content = std::min(view->sizeHintForColumn(column), kWidestContent);
        grid->setColumnWidth(
            column, std::max({look.width.value_or(0), content, header->sectionSizeHint(column)}));
    }
}
} // namespace reviewgrid
