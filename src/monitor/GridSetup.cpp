#include "GridSetup.h"

#include "ScoreViewModel.h"
#include "SurvoraModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTableView>

#include <algorithm>

namespace {
// Content wider than this is elided rather than widening its column further.
constexpr int kWidestContent = 240;

// Never narrower than the caption or (up to a limit) the rows shown. The caption is measured
// as well: a header not yet polished underestimates its own sections.
void setWidth(QTableView* grid, int column, int width) {
    const QAbstractItemView* view = grid;
    const QHeaderView* header = grid->horizontalHeader();
    const int content = std::min(view->sizeHintForColumn(column), kWidestContent);
    const int caption = header->fontMetrics().horizontalAdvance(
                            grid->model()->headerData(column, Qt::Horizontal).toString()) +
                        16;
    grid->setColumnWidth(column,
                         std::max({width, header->sectionSizeHint(column), content, caption}));
}
} // namespace

namespace gridsetup {
QTableView* makeGrid(const QString& name, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    // Content widths are measured on the rows in view and a few more, not on every row.
    grid->horizontalHeader()->setResizeContentsPrecision(50);
    return grid;
}

void applyScoreLayout(QTableView* grid, const ScoreViewModel& model) {
    const int columns = model.columnCount();
    for (int column = 0; column < columns; ++column) {
        const ColumnLayout::Look look = model.look(column);
        grid->setColumnHidden(column, look.hidden);
        setWidth(grid, column, look.width.value_or(80));
    }
}

void applyPcLayout(QTableView* grid, const SurvoraModel& model) {
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString name = model.fieldName(column);
        grid->setColumnHidden(column, model.isHiddenColumn(name));
        setWidth(grid, column, SurvoraModel::columnWidth(name));
    }
}

void widenToContent(QTableView* grid) {
    const QAbstractItemView* view = grid;
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        if (grid->isColumnHidden(column))
            continue;
        const int content = std::min(view->sizeHintForColumn(column), kWidestContent);
        if (content > grid->columnWidth(column))
            grid->setColumnWidth(column, content);
    }
}

void keepingPlace(QTableView* grid, const std::function<void()>& reread) {
    const int vertical = grid->verticalScrollBar()->value();
    const int horizontal = grid->horizontalScrollBar()->value();
    reread();
    if (!grid->model())
        return;
    grid->verticalScrollBar()->setValue(vertical);
    grid->horizontalScrollBar()->setValue(horizontal);
}
} // namespace gridsetup
