#pragma once

class QString;
class QTableView;
class QWidget;

// The look every score and student grid shares: whole rows selected, no editing unless a window
// allows it, alternating rows, one line per row, and column widths that fit their captions.
namespace gridlook {
// A grid named `name` (its objectName).
QTableView* make(const QString& name, QWidget* parent);
// Sets the column to `width`, but never narrower than its caption or (up to `widestContent`)
// the rows in view; wider content is elided.
void setWidth(QTableView* grid, int column, int width, int widestContent);
} // namespace gridlook
