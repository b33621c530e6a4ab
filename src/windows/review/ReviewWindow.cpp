/*
 * Builds the review window around a ReviewCommands object. The toolbar, the menu and the grid
 * header send their actions to it. Its signals drive the window back: they lay out the grid again
 * and redraw the chart when the view changes, enable and show buttons when the toolbar state
 * changes, and retitle the window. The chart beside the grid is redrawn from the model's score or
 * average column whenever rows arrive or the model resets. Window activation, whether as a
 * top-level window or as an MDI child, is passed on to the commands, and closing the window closes
 * them before the base close runs.
 */
#include "windows/review/ReviewWindow.h"

#include "core/AppContext.h"
#include "logic/export/ScoreExports.h"
#include "widgets/ScoreChart.h"
#include "windows/classes/ReviewTargetDialog.h"
#include "windows/review/ReviewGrid.h"
#include "windows/review/SeatEditWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The grid sits 50 twips in from the left and top, with 150 twips to the right and 450 below.
constexpr int kLeft = 50 / 15;
// At 15 twips to a pixel with integer division, the margins come to 3, 3, 10 and 30 pixels.
constexpr int kTop = 50 / 15;
constexpr int kRight = 150 / 15;
constexpr int kBottom = 450 / 15;
} // namespace

ReviewWindow::ReviewWindow(AppContext& context, Dialogs& dialogs, WindowOpener openWindow,
                           QWidget* parent)
    : QMainWindow(parent), m_context(context), m_dialogs(dialogs),
      m_openWindow(std::move(openWindow)) {
    setObjectName(QStringLiteral("frm_stuScoreReCheck"));
    setWindowTitle(QStringLiteral("成績覆核"));
    ReviewCommands::Hooks hooks;
    // The hooks let the commands ask for a target and open the seat editor without knowing this
    // window; m_commands is a child of this window, so the captured this outlives every call.
    hooks.askTarget = [this] {
        return askReviewTarget(m_context, m_dialogs, this);
    };
    hooks.editSeats = [this](const QList<qint64>& rows) {
        editSeats(m_context.review, m_dialogs, rows, QStringLiteral("重覆場次編輯"), this);
    };
    // Created before the toolbar and menu are built, because both of them connect their actions to
    // m_commands.
    m_commands = new ReviewCommands(context, dialogs, std::move(hooks), this);

    buildToolbar();
    buildMenu();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(kLeft, kTop, kRight, kBottom);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    m_grid = reviewgrid::make(QStringLiteral("TDBGrid1"), m_commands->model(), splitter);
    m_chart = new ScoreChart(dialogs, context.settings.dataDir, splitter);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_chart);
    // The grid takes any extra width while the chart keeps its own size, and neither can be
    // collapsed away.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);
    setCentralWidget(central);

    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, m_commands,
            &ReviewCommands::sortByColumn);
    // Each new view gets its column layout applied before the chart is redrawn.
    connect(m_commands, &ReviewCommands::viewChanged, this, [this] {
        reviewgrid::applyLayout(m_grid, m_commands->model());
        showChart();
    });
    // The rest of a long view arrives after its first screen; a tick changes nothing drawn.
    connect(&m_commands->model(), &QAbstractItemModel::rowsInserted, this,
            &ReviewWindow::showChart);
    connect(&m_commands->model(), &QAbstractItemModel::modelReset, this, &ReviewWindow::showChart);
    connect(m_commands, &ReviewCommands::toolbarChanged, this, &ReviewWindow::showToolbar);
    connect(m_commands, &ReviewCommands::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_commands, &ReviewCommands::dateReset, this,
            [this] { m_date->setDate(QDate::currentDate()); });
    // Opened only after every connection is made, so the signals of the first view already reach
    // the grid, the toolbar and the title.
    m_commands->open();
    // Drawn once directly as well, in case opening sent none of the model signals.
    showChart();
    m_grid->setFocus();
    resize(1100, 640);
}

void ReviewWindow::buildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("覆核"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_buttons[0] = m_toolbar->addAction(ReviewCommands::selectAllText());
    m_buttons[0]->setObjectName(QStringLiteral("btnSelectAll"));
    m_buttons[1] = m_toolbar->addAction(QStringLiteral("覆核已選取成績"));
    m_buttons[1]->setObjectName(QStringLiteral("btnImport"));
    connect(m_buttons[0], &QAction::triggered, m_commands, &ReviewCommands::toggleSelectAll);
    connect(m_buttons[1], &QAction::triggered, m_commands, &ReviewCommands::importTicked);
    const struct {
        ExportFormat format;
        const char* name;
    } exports[] = {{ExportFormat::Workbook, "btnExportExcel"},
                   {ExportFormat::Tsc, "btnExportTsc"},
                   {ExportFormat::Rpt, "btnExportRpt"}};
    // The exports fill m_buttons 2 to 4 in this table's order, after select all (0) and import
    // (1); showToolbar addresses the buttons by these indices.
    for (std::size_t i = 0; i < std::size(exports); ++i) {
        QAction* button = m_toolbar->addAction(ScoreExports::caption(exports[i].format));
        button->setObjectName(QString::fromLatin1(exports[i].name));
        connect(button, &QAction::triggered, this,
                [this, format = exports[i].format] { runExport(format); });
        m_buttons[i + 2] = button;
    }

    auto* spacer = new QWidget(m_toolbar);
    // The expanding spacer pushes the date label and picker to the right end of the toolbar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    m_toolbar->addWidget(new QLabel(QStringLiteral("日期 "), m_toolbar));
    m_date = new QDateEdit(QDate::currentDate(), m_toolbar);
    m_date->setObjectName(QStringLiteral("DTPicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_toolbar->addWidget(m_date);
}

void ReviewWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    m_duplicates = bar->addAction(QStringLiteral("重覆場次座號處理"));
    m_duplicates->setObjectName(QStringLiteral("mnu_SameTestNum"));
    connect(m_duplicates, &QAction::triggered, m_commands, &ReviewCommands::processDuplicateSeats);
    QAction* reload = bar->addAction(QStringLiteral("重新整理"));
    reload->setObjectName(QStringLiteral("mnu_Reload"));
    connect(reload, &QAction::triggered, m_commands, &ReviewCommands::reload);
    QAction* back = bar->addAction(QStringLiteral("回監控繳交狀況"));
    back->setObjectName(QStringLiteral("mnu_BackToMonitor"));
    connect(back, &QAction::triggered, this, [this] {
        // The monitoring console is where the teacher came from; opening it raises it.
        const WindowOpener openWindow = m_openWindow;
        // With a parent, that frame is closed rather than only this widget.
        if (parentWidget())
            parentWidget()->close();
        else
            close();
        if (openWindow)
            openWindow(QStringLiteral("monitor"));
    });
}

void ReviewWindow::showChart() {
    const ReviewModel& model = m_commands->model();
    const bool test = m_commands->testMode();
    // Test mode charts the Score column and practice charts Average; when the view has no such
    // column, the chart gets an empty list.
    const QString field = test ? QStringLiteral("Score") : QStringLiteral("Average");
    QVariantList values;
    if (model.columnOf(field) >= 0) {
        values.reserve(model.rowCount());
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.value(row, field);
    }
    const QString scope = test ? m_context.review.session : m_context.review.className;
    // "*" stands for every session or every class. For example, test mode with session "2" shows
    // the title, a full-width space and "場次 2"; practice with class "*" shows the title, the space
    // and "所有班級".
    const QString shown = scope == QLatin1String("*")
                              ? (test ? QStringLiteral("所有場次") : QStringLiteral("所有班級"))
                              : (test ? QStringLiteral("場次 ") + scope : scope);
    m_chart->showDistribution(m_commands->title() + QStringLiteral("　") + shown,
                              ScoreDistribution(test ? ScoreDistribution::Kind::TestScore
                                                     : ScoreDistribution::Kind::PracticeSpeed,
                                                values));
}

void ReviewWindow::showToolbar() {
    const ReviewCommands::Toolbar& state = m_commands->toolbar();
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setEnabled(state.enabled[i]);
    m_buttons[0]->setText(state.selectAllCaption);
    // Index 3 is the TSC export and index 4 the RPT export, as built in buildToolbar.
    m_buttons[3]->setVisible(state.tscShown);
    m_buttons[4]->setVisible(state.rptShown);
    m_duplicates->setVisible(state.duplicatesOffered);
}

void ReviewWindow::runExport(ExportFormat format) {
    // When readAll fails, nothing is exported.
    if (!m_commands->readAll())
        return;
    ReviewModel& model = m_commands->model();
    QStringList fields;
    // The field of every column, hidden ones included, goes into the export table.
    for (int column = 0; column < model.columnCount(); ++column)
        fields << model.fieldName(column);
    ExportTable table = ExportTable::fromModel(model, fields);
    table.testMode = m_commands->testMode();
    table.subject = m_commands->subject();
    // Without a sort of its own, the view is exported in seat order.
    if (model.sort().isEmpty())
        table.orderBySeat();
    // The commands hear of the export only when ScoreExports reports that the ticks were cleared.
    if (ScoreExports(m_dialogs, m_context.settings, ScoreExports::Origin::Review)
            .run(format, table)
            .ticksCleared)
        m_commands->exported();
}

void ReviewWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Inside the main frame the window is activated as a child window, not as a window of its own.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && !m_followsFrame) {
        // The flag keeps repeated show events from connecting aboutToActivate more than once.
        m_followsFrame = true;
        connect(frame, &QMdiSubWindow::aboutToActivate, m_commands, &ReviewCommands::activate);
    }
}

bool ReviewWindow::event(QEvent* event) {
    // The base class handles the event first; activation is then passed on to the commands, and
    // the base result is returned unchanged.
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        m_commands->activate();
    return handled;
}

void ReviewWindow::closeEvent(QCloseEvent* event) {
    m_commands->close();
    QMainWindow::closeEvent(event);
}
