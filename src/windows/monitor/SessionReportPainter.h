#pragma once

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QRectF;
struct SessionReport;

// Draws the printed list on a printer or a PDF writer: the title and subtitle, a table with a
// heading row repeated on every page, the count label under the last row and, when given, the
// score chart after it (on the same page when it has room, else on a page of its own).
namespace SessionReportPainter {
using ChartDrawer = std::function<void(QPainter& painter, const QRectF& area)>;
// Returns the number of pages drawn.
int render(QPagedPaintDevice& device, const SessionReport& report,
           const ChartDrawer& drawChart = {});
} // namespace SessionReportPainter
