#pragma once

#include <functional>

class QString;
class QTableView;
class QWidget;
class ScoreViewModel;
class SurvoraModel;

// How the monitoring window's grids look and keep their place.
namespace gridsetup {
// A grid with the console's look, named `name` (its objectName).
QTableView* makeGrid(const QString& name, QWidget* parent);
// Widths and hidden columns of a score grid after its rows were read; a column is never narrower
// than its caption.
void applyScoreLayout(QTableView* grid, const ScoreViewModel& model);
// The same for a grid over the student PC table or its copy.
void applyPcLayout(QTableView* grid, const SurvoraModel& model);
// Widens the columns whose rows now hold wider content (never narrows one).
void widenToContent(QTableView* grid);
// Runs `reread` (which resets the grid's model) and brings the grid back to the rows it showed.
void keepingPlace(QTableView* grid, const std::function<void()>& reread);
} // namespace gridsetup
