/*
 * Creates the review grids with the shared grid look, and applies the model's column layout to
 * them: columns are hidden or given widths one by one, and then the whole grid gets a final fit.
 */
#include "windows/review/ReviewGrid.h"

#include "logic/review/ReviewModel.h"
#include "widgets/ColumnFit.h"
#include "widgets/GridLook.h"

#include <QTableView>

namespace {
// Content wider than this is elided rather than widening its column further.
constexpr int kWidestContent = 320;
} // namespace

namespace reviewgrid {
QTableView* make(const QString& name, ReviewModel& model, QWidget* parent) {
    QTableView* grid = gridlook::make(name, parent);
    grid->setModel(&model);
    return grid;
}

void applyLayout(QTableView* grid, const ReviewModel& model) {
    for (int column = 0; column < model.columnCount(); ++column) {
        const ColumnLayout::Look look = model.look(column);
        grid->setColumnHidden(column, look.hidden);
        if (look.hidden)
            continue;
        // A column with no layout width passes 0, so only its caption and content, capped at
        // kWidestContent, decide its width.
        gridlook::setWidth(grid, column, look.width.value_or(0), kWidestContent);
    }
    ColumnFit::fit(grid);
}
} // namespace reviewgrid
