#pragma once

class QPagedPaintDevice;
struct SessionReport;

// Draws the printed list on a printer or a PDF writer: the title and subtitle, a table with a
// heading row repeated on every page, and the count label under the last row.
namespace SessionReportPainter {
// Returns the number of pages drawn.
int render(QPagedPaintDevice& device, const SessionReport& report);
} // namespace SessionReportPainter
