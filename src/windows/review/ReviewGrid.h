#pragma once

class QString;
class QTableView;
class QWidget;
class ReviewModel;

// The grids of the review windows: how they look, and their columns laid out by the model's
// ColumnLayout (captions, widths, hidden columns).
namespace reviewgrid {
// A grid named `name` (its objectName) over `model`.
QTableView* make(const QString& name, ReviewModel& model, QWidget* parent);
// Each column gets its layout width, but never less than its caption or (up to a limit) the rows
// in view need.
void applyLayout(QTableView* grid, const ReviewModel& model);
} // namespace reviewgrid
