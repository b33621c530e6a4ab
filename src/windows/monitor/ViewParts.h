#pragma once

#include "grids/ScoreDistribution.h"

#include <QStringList>

#include <functional>
#include <initializer_list>

class CommandBar;
class QAbstractItemModel;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QTableView;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class ScoreChart;
class ScoreView;
class ScoreViewModel;
class TeacherCommands;

// The pieces the test and training views are both built from.
namespace viewparts {
// A pane of a view: a strip of controls over its grid.
struct Pane {
    QWidget* widget;
    QVBoxLayout* layout;
    QHBoxLayout* strip;
};

// Lays `view` out as `bar` over a tab set named `tabsName`, which it returns.
QTabWidget* frame(QWidget* view, CommandBar* bar, const QString& tabsName);
// The status tab: the student PC pane over the score pane, split evenly.
void addStatusTab(QTabWidget* tabs, const QString& splitterName, const QString& caption,
                  QWidget* pcPane, QWidget* scorePane);
// The score view switches the toolbar's input-method button and resets the selection caption.
void connectToolbar(ScoreView& scores, CommandBar& bar, TeacherCommands& commands);

// An empty pane; `bottomMargin` 0 lets it sit close to the pane below.
Pane makePane(QWidget* parent, int bottomMargin);
QPushButton* button(const QString& caption, const QString& name, QWidget* parent);
// Adds the caption `label` and a list named `name` to the pane's strip.
QComboBox* addCombo(const Pane& pane, const QString& label, const QString& name);
// Adds the caption `label` and a roster box named `name` to the pane's strip.
QComboBox* addRosterBox(const Pane& pane, const QString& label, const QString& name);
// Adds the buttons to the pane's strip, the rest of the strip left empty.
void addButtons(const Pane& pane, std::initializer_list<QPushButton*> buttons);
// Adds a grid named `name` over `model` under the pane's strip.
QTableView* addGrid(const Pane& pane, const QString& name, QAbstractItemModel& model);
// Adds a grid named `name` over `model` under the pane's strip, with `beside` to its right.
QTableView* addGridBeside(const Pane& pane, const QString& name, QAbstractItemModel& model,
                          QWidget* beside);
// The score grid sorts on header clicks and lays its columns out whenever its rows are read.
void followScores(QTableView* grid, ScoreViewModel& model);
// The chart shows the scores of `field` that `model` holds, drawn again whenever the rows are
// read; `title` says what the view shows.
void followChart(ScoreChart* chart, ScoreViewModel& model, const QString& field,
                 ScoreDistribution::Kind kind, const std::function<QString()>& title);

// The subject list drives the second filter list (sessions or classes): choosing a subject
// refills it from `chooseSubject`, choosing an entry of it calls `choose`.
void connectFilters(QComboBox* subjects, QComboBox* entries,
                    const std::function<QStringList(int)>& chooseSubject,
                    const std::function<void(const QString&)>& choose);
// Shows `subject` and its entries again, choosing `remembered` (a copy: choosing the subject
// resets the current entry) when it is among them.
void restoreFilters(QComboBox* subjects, int subject, QComboBox* entries,
                    const std::function<QStringList(int)>& chooseSubject, QString remembered);
} // namespace viewparts
