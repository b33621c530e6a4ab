/*
 * Replaces a grid's horizontal header with one that copies the standard header's settings and
 * ignores data changes, so section layout is left to the grid.
 */
#include "windows/monitor/GridHeader.h"

#include <QTableView>

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

GridHeader* GridHeader::install(QTableView* grid) {
    const QHeaderView* standard = grid->horizontalHeader();
    auto* header = new GridHeader(grid);
    header->setSectionsClickable(standard->sectionsClickable());
    header->setHighlightSections(standard->highlightSections());
    header->setResizeContentsPrecision(standard->resizeContentsPrecision());
    header->setStretchLastSection(standard->stretchLastSection());
    // The settings are copied first, because the new header starts with QHeaderView's defaults.
    grid->setHorizontalHeader(header);
    return header;
}

// Left empty so that data changes never reach QHeaderView's own handling.
void GridHeader::dataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&) {}
