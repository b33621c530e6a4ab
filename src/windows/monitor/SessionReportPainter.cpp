/*
 * Lays the session report out on a paged device: the page is measured once into a margin-bounded
 * area, a line height and column edges, then the title, subtitle and bold heading row open every
 * page and each report row is drawn beneath. The count label closes the table and an optional
 * chart callback draws into a rectangle placed after it. The painter is opened on the device for
 * the whole call, so pages are added with newPage while it stays active.
 */
#include "windows/monitor/SessionReportPainter.h"

#include "logic/monitor/SessionReport.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {
// Relative widths of the report's columns.
constexpr int kColumnWeights[] = {9, 6, 12, 13, 14, 7, 6, 16, 17};

// Geometry shared by every page: the drawable area inside the margins, the height of one table
// line, and the x position of each column boundary (one more than the column count).
struct Page {
    QRect area;
    int lineHeight;
    QList<int> columnEdges;
};

Page measure(const QPagedPaintDevice& device, const QFontMetrics& metrics) {
    const int margin = device.logicalDpiX() / 2;
    Page page{QRect(margin, margin, device.width() - 2 * margin, device.height() - 2 * margin),
              metrics.height() * 3 / 2,
              {}};
    int total = 0;
    for (int weight : kColumnWeights)
        total += weight;
    int edge = page.area.left();
    page.columnEdges << edge;
    for (int weight : kColumnWeights) {
        // Each column gets its share of the width with integer division, so the last edge can fall
        // a few units short of the right side; e.g. a width of 950 gives a first column of 950 * 9
        // / 100 = 85.
        edge += page.area.width() * weight / total;
        page.columnEdges << edge;
    }
    return page;
}

void drawRow(QPainter& painter, const Page& page, int top, const QStringList& cells) {
    // Stops at whichever runs out first, the cells or the column gaps.
    for (int column = 0; column < cells.size() && column + 1 < page.columnEdges.size(); ++column) {
        const QRect cell(page.columnEdges[column], top,
                         page.columnEdges[column + 1] - page.columnEdges[column], page.lineHeight);
        // Text is inset 4 units on each side and elided with an ellipsis to fit the 8 units
        // narrower cell.
        painter.drawText(
            cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(cells[column], Qt::ElideRight, cell.width() - 8));
    }
}
} // namespace

namespace SessionReportPainter {
int render(QPagedPaintDevice& device, const SessionReport& report, const ChartDrawer& drawChart) {
    QPainter painter(&device);
    // An inactive painter means the device could not be opened, and 0 pages are reported.
    if (!painter.isActive())
        return 0;
    QFont body(QStringLiteral("Noto Sans CJK TC"), 10);
    QFont heading(body);
    heading.setPointSize(16);
    heading.setBold(true);
    painter.setFont(body);
    const Page page = measure(device, painter.fontMetrics());

    // Counts the device's pages; it starts at 1 because the painter already draws on the first
    // page.
    int pages = 1;
    int top = page.area.top();
    // Draws the page heading block from the current `top` and leaves `top` just under the rule
    // below the header row.
    const auto startTable = [&] {
        painter.setFont(heading);
        const QRect title(page.area.left(), top, page.area.width(), page.lineHeight * 2);
        painter.drawText(title, Qt::AlignCenter, report.title);
        top += title.height();
        painter.setFont(body);
        painter.drawText(QRect(page.area.left(), top, page.area.width(), page.lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, report.subtitle);
        top += page.lineHeight;
        QFont bold(body);
        bold.setBold(true);
        painter.setFont(bold);
        drawRow(painter, page, top, report.headers);
        painter.setFont(body);
        top += page.lineHeight;
        painter.drawLine(page.area.left(), top, page.area.right(), top);
    };
    startTable();
    for (const QStringList& row : report.rows) {
        // A row breaks the page unless it and one more line fit, so the last row on a page always
        // leaves room for the count label.
        if (top + 2 * page.lineHeight > page.area.bottom()) {
            device.newPage();
            ++pages;
            top = page.area.top();
            startTable();
        }
        drawRow(painter, page, top, row);
        top += page.lineHeight;
    }
    // Section 2: the count label closes the list.
    painter.drawLine(page.area.left(), top, page.area.right(), top);
    painter.drawText(QRect(page.area.left(), top, page.area.width(), page.lineHeight),
                     Qt::AlignRight | Qt::AlignVCenter, report.countLabel());
    top += 2 * page.lineHeight;
    if (drawChart) {
        // A chart needs about half a page to stay readable.
        const int chartHeight = std::min(page.area.height() / 2, page.area.width() * 2 / 3);
        // A chart that does not fit below the count label moves whole to a new page; the new page
        // gets no table heading.
        if (page.area.bottom() - top < chartHeight) {
            device.newPage();
            ++pages;
            top = page.area.top();
        }
        drawChart(painter, QRectF(page.area.left(), top, page.area.width(), chartHeight));
    }
    return pages;
}
} // namespace SessionReportPainter
