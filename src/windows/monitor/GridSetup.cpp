#include "windows/monitor/GridSetup.h"

#include "grids/ScoreViewModel.h"
#include "logic/monitor/SurvoraModel.h"
#include "widgets/ColumnFit.h"
#include "widgets/GridLook.h"
#include "windows/monitor/ContentWidths.h"
#include "windows/monitor/GridHeader.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTableView>

#include <algorithm>

namespace {
// Content wider than this is elided rather than widening its column further.
constexpr int kWidestContent = 240;

void setWidth(QTableView* grid, int column, int width) {
    gridlook::setWidth(grid, column, width, kWidestContent);
}

// Every column whole in the grid's width when they can be: the cells' widths as the refresh
// measured them.
void fit(QTableView* grid) {
    ColumnFit::fit(grid, [grid](int column) {
        return std::min(ContentWidths::of(grid).widestInView(column), kWidestContent);
    });
}
} // namespace

namespace gridsetup {
QTableView* makeGrid(const QString& name, QWidget* parent) {
    QTableView* grid = gridlook::make(name, parent);
    GridHeader::install(grid)->setStretchLastSection(true);
    return grid;
}

void applyScoreLayout(QTableView* grid, const ScoreViewModel& model) {
    const int columns = model.columnCount();
    for (int column = 0; column < columns; ++column) {
        const ColumnLayout::Look look = model.look(column);
        grid->setColumnHidden(column, look.hidden);
        setWidth(grid, column, look.width.value_or(80));
    }
    fit(grid);
}

void applyPcLayout(QTableView* grid, const SurvoraModel& model) {
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString name = model.fieldName(column);
        grid->setColumnHidden(column, model.isHiddenColumn(name));
        setWidth(grid, column, SurvoraModel::columnWidth(name));
    }
    fit(grid);
}

void widenToContent(QTableView* grid) {
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    bool widened = false;
    for (int column = 0; column < columns; ++column) {
        if (grid->isColumnHidden(column))
            continue;
        const int content = std::min(ContentWidths::of(grid).widestInView(column), kWidestContent);
        if (content > grid->columnWidth(column)) {
            grid->setColumnWidth(column, content);
            widened = true;
        }
    }
    if (widened)
        fit(grid);
}

void keepingPlace(QTableView* grid, const std::function<void()>& reread) {
    const int vertical = grid->verticalScrollBar()->value();
    const int horizontal = grid->horizontalScrollBar()->value();
    const int rows = grid->model() ? grid->model()->rowCount() : -1;
    reread();
    if (!grid->model())
        return;
    // Rows added or taken away are laid out now rather than a pass later, when the grid would
    // have been drawn once already: it is drawn once, with its new rows.
    if (grid->model()->rowCount() != rows && grid->isVisible())
        grid->doItemsLayout();
    grid->verticalScrollBar()->setValue(vertical);
    grid->horizontalScrollBar()->setValue(horizontal);
}
} // namespace gridsetup
