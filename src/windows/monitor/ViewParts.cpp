/*
 * Builds the shared pieces of the monitor views: a command bar over a tab set, panes made of a
 * control strip over a grid, and the wiring that keeps score grids, charts and filter lists in
 * step with their models. A view makes a Pane with makePane, fills its strip with addCombo,
 * addRosterBox and addButtons, then places its grid with addGrid or addGridBeside. followScores
 * and followChart both listen to the model's reread signal, so one read updates both the grid
 * layout and the chart. connectFilters and restoreFilters share fill, which refills the second
 * list without emitting its index change.
 */
#include "windows/monitor/ViewParts.h"

#include "grids/ScoreViewModel.h"
#include "logic/monitor/ScoreView.h"
#include "logic/monitor/TeacherCommands.h"
#include "widgets/ScoreChart.h"
#include "widgets/SteadyTabWidget.h"
#include "windows/monitor/CommandBar.h"
#include "windows/monitor/GridSetup.h"
#include "windows/monitor/RosterBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

#include <memory>

namespace viewparts {

namespace {
// Signals are blocked while the list is cleared, refilled and set to its first item, so the
// passing index changes (to -1 on clear, then to 0) reach no handler; with an empty `items` the
// index stays -1.
void fill(QComboBox* entries, const QStringList& items) {
    const QSignalBlocker blocker(entries);
    entries->clear();
    entries->addItems(items);
    entries->setCurrentIndex(0);
}
} // namespace

// The bar keeps its natural height and the tab set gets stretch 1, so all extra height goes to the
// tabs; zero margins let the view fill its container.
QTabWidget* frame(QWidget* view, CommandBar* bar, const QString& tabsName) {
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    auto* tabs = new SteadyTabWidget(view);
    tabs->setObjectName(tabsName);
    layout->addWidget(tabs, 1);
    return tabs;
}

// Equal stretch factors make the two panes share any extra height evenly; the splitter becomes a
// tab page under `caption`.
void addStatusTab(QTabWidget* tabs, const QString& splitterName, const QString& caption,
                  QWidget* pcPane, QWidget* scorePane) {
    auto* splitter = new QSplitter(Qt::Vertical, tabs);
    splitter->setObjectName(splitterName);
    splitter->addWidget(pcPane);
    splitter->addWidget(scorePane);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    tabs->addTab(splitter, caption);
}

void connectToolbar(ScoreView& scores, CommandBar& bar, TeacherCommands& commands) {
    QObject::connect(&scores, &ScoreView::inputMethodButtonEnabled, bar.inputMethodButton(),
                     &QAction::setEnabled);
    QObject::connect(&scores, &ScoreView::selectionCaptionReset, &commands,
                     &TeacherCommands::resetSelectionCaption);
}

// The strip is added to the layout first, so it sits above whatever addGrid or addGridBeside adds
// to the same layout later.
Pane makePane(QWidget* parent, int bottomMargin) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(4, 4, 4, bottomMargin);
    auto* strip = new QHBoxLayout;
    layout->addLayout(strip);
    return {widget, layout, strip};
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(name);
    return pushButton;
}

QComboBox* addCombo(const Pane& pane, const QString& label, const QString& name) {
    pane.strip->addWidget(new QLabel(label, pane.widget));
    auto* combo = new QComboBox(pane.widget);
    combo->setObjectName(name);
    pane.strip->addWidget(combo);
    return combo;
}

QComboBox* addRosterBox(const Pane& pane, const QString& label, const QString& name) {
    pane.strip->addWidget(new QLabel(label, pane.widget));
    QComboBox* roster = rosterbox::make(name, pane.widget);
    pane.strip->addWidget(roster);
    return roster;
}

// The trailing stretch pushes the buttons, and any labels and lists added before them, to the
// left; anything added after this call lands right of the stretch.
void addButtons(const Pane& pane, std::initializer_list<QPushButton*> buttons) {
    for (QPushButton* each : buttons)
        pane.strip->addWidget(each);
    pane.strip->addStretch(1);
}

// Stretch 1 gives the grid all the height left under the strip.
QTableView* addGrid(const Pane& pane, const QString& name, QAbstractItemModel& model) {
    QTableView* grid = gridsetup::makeGrid(name, pane.widget);
    grid->setModel(&model);
    pane.layout->addWidget(grid, 1);
    return grid;
}

// The grid takes all extra width (stretch 1) while `beside` keeps its own (stretch 0), and with
// collapsing off neither can be dragged down to nothing.
QTableView* addGridBeside(const Pane& pane, const QString& name, QAbstractItemModel& model,
                          QWidget* beside) {
    auto* splitter = new QSplitter(Qt::Horizontal, pane.widget);
    QTableView* grid = gridsetup::makeGrid(name, splitter);
    grid->setModel(&model);
    splitter->addWidget(grid);
    splitter->addWidget(beside);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);
    pane.layout->addWidget(splitter, 1);
    return grid;
}

void followChart(ScoreChart* chart, ScoreViewModel& model, const QString& field,
                 ScoreDistribution::Kind kind, const std::function<QString()>& title) {
    // The column is looked up on each draw because a reread may bring other columns; when `field`
    // is missing (fieldIndex below 0) the chart still redraws, from an empty value list. E.g.
    // three rows with the field in column 2 give the values of cells (0,2), (1,2) and (2,2).
    const auto draw = [chart, &model, field, kind, title] {
        const int column = model.fieldIndex(field);
        QVariantList values;
        if (column >= 0) {
            values.reserve(model.rowCount());
            for (int row = 0; row < model.rowCount(); ++row)
                values << model.value(row, column);
        }
        chart->showDistribution(title(), ScoreDistribution(kind, values));
    };
    QObject::connect(&model, &ScoreViewModel::reread, chart, draw);
    // One draw now, so the chart shows the rows the model already holds before any reread.
    draw();
}

// A header click goes to the model's sortByColumn, so sorting is the model's job rather than the
// view's.
void followScores(QTableView* grid, ScoreViewModel& model) {
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, &model,
                     &ScoreViewModel::sortByColumn);
    // A reread that is a new view (`newView` true) gets the full score column layout; any other
    // reread only runs widenToContent.
    QObject::connect(&model, &ScoreViewModel::reread, grid, [grid, &model](bool newView) {
        if (newView)
            gridsetup::applyScoreLayout(grid, model);
        else
            gridsetup::widenToContent(grid);
    });
}

// Because fill blocks signals, a subject change refills `entries` without calling `choose`; only a
// later change of the entry list calls it, and index -1 (no entry) is skipped.
void connectFilters(QComboBox* subjects, QComboBox* entries,
                    const std::function<QStringList(int)>& chooseSubject,
                    const std::function<void(const QString&)>& choose) {
    QObject::connect(subjects, &QComboBox::currentIndexChanged, entries,
                     [entries, chooseSubject](int index) { fill(entries, chooseSubject(index)); });
    QObject::connect(entries, &QComboBox::currentIndexChanged, entries,
                     [entries, choose](int index) {
                         if (index >= 0)
                             choose(entries->itemText(index));
                     });
}

// The subject is set with its signals blocked so the entries are refilled once, here, and not a
// second time through the handler connectFilters installed.
void restoreFilters(QComboBox* subjects, int subject, QComboBox* entries,
                    const std::function<QStringList(int)>& chooseSubject, QString remembered) {
    {
        const QSignalBlocker blocker(subjects);
        subjects->setCurrentIndex(subject);
    }
    fill(entries, chooseSubject(subject));
    // findText gives -1 when `remembered` is absent. A match at 0 is already current after fill,
    // so only a match further down changes the index, and that change (with connectFilters wired)
    // calls `choose`.
    const int chosen = entries->findText(remembered);
    if (chosen > 0)
        entries->setCurrentIndex(chosen);
}

} // namespace viewparts
