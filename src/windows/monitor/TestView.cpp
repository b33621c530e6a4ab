/*
 * Builds the test page of the monitoring window and wires it to the shared teacher commands, the
 * student PC model and the score, correction and roster logic objects. TestScoreView and
 * SeatCorrection are created in the initializer list before any pane is built, because the panes
 * and charts read their models. Two ScoreChart instances follow the same score model: one beside
 * the score grid, one given to the seat board. Changes that touch the student PC table are
 * reported outward only through studentTableChanged, whether they come from the roster button, the
 * correction tab, the seat board's selection or the refresh button.
 */
#include "windows/monitor/TestView.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "grids/ScoreViewModel.h"
#include "logic/monitor/ConsoleExports.h"
#include "logic/monitor/SeatCorrection.h"
#include "logic/monitor/SessionReport.h"
#include "logic/monitor/SurvoraBackupModel.h"
#include "logic/monitor/TeacherCommands.h"
#include "logic/monitor/TestScoreView.h"
#include "server/StatusCounters.h"
#include "store/ErrorLog.h"
#include "store/Sql.h"
#include "widgets/DigitCellDelegate.h"
#include "widgets/ScoreChart.h"
#include "windows/monitor/CommandBar.h"
#include "windows/monitor/GridHint.h"
#include "windows/monitor/GridSetup.h"
#include "windows/monitor/HandInLine.h"
#include "windows/monitor/SeatBoardView.h"
#include "windows/monitor/SessionReportPainter.h"
#include "windows/monitor/ViewParts.h"
#include "windows/review/SeatEditWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTabWidget>

using viewparts::button;

TestView::TestView(AppContext& context, Dialogs& dialogs, TeacherCommands& commands,
                   SurvoraModel& pcModel, StudentListPresenter& lists, QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogs(dialogs), m_pcModel(pcModel),
      m_scores(new TestScoreView(context, dialogs, this)),
      m_correction(new SeatCorrection(context, dialogs, this)), m_roster(context, dialogs, lists) {
    setObjectName(QStringLiteral("TestView"));
    m_bar = new CommandBar(commands, QStringLiteral("tbrTest"), this);
    // frame returns the tab set under the command bar; the status tab with the two panes is added
    // first, so it is tab 0.
    m_tabs = viewparts::frame(this, m_bar, QStringLiteral("XTab1"));
    viewparts::addStatusTab(m_tabs, QStringLiteral("splTestView"), QStringLiteral("測驗繳交狀況"),
                            buildPcPane(), buildScorePane());
    // The seat board is built only after buildPcPane, which is why the roster box handler there
    // checks m_board for null.
    m_board = new SeatBoardView(
        pcModel, [this] { return rosterSize(); }, context.settings, makeChart(), m_tabs);
    m_tabs->addTab(buildCorrectionTab(), QStringLiteral("場次座號修正"));
    m_tabs->addTab(m_board, QStringLiteral("座位圖"));
    // m_handIn is created inside buildPcPane, so it exists by now; the explicit call below fills
    // the line once before the board's first refresh signal.
    connect(m_board, &SeatBoardView::refreshed, m_handIn, &HandInLine::showProgress);
    connect(m_board, &SeatBoardView::selectionChanged, this, &TestView::studentTableChanged);
    m_handIn->showProgress(m_board->board());
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The copy is taken afresh whenever the teacher turns to it.
        if (m_tabs->widget(index) == m_backupGrid->parentWidget())
            m_correction->refresh();
    });

    viewparts::connectToolbar(*m_scores, *m_bar, commands);
    // The `true` flag selects the test variant of the export formats and of ConsoleExports, unlike
    // the training view's `false`.
    m_bar->addExports(ConsoleExports::formats(true));
    auto* exports = new ConsoleExports(context, dialogs, *m_scores, true, this);
    connect(m_bar, &CommandBar::exportChosen, exports, &ConsoleExports::run);
    connect(exports, &ConsoleExports::ticksCleared, &commands,
            &TeacherCommands::resetSelectionCaption);
    // The duplicate and clear buttons are built disabled and follow the score view's state from
    // then on.
    connect(m_scores, &TestScoreView::scoreCommandsEnabled, this, [this](bool enabled) {
        m_duplicates->setEnabled(enabled);
        m_clear->setEnabled(enabled);
    });
    // A seat correction changes both the score rows and the student table, so both are refreshed.
    connect(m_correction, &SeatCorrection::tablesChanged, this, [this] {
        m_scores->refresh();
        emit studentTableChanged();
    });
}

QWidget* TestView::buildPcPane() {
    // The second argument is 0 here and 4 in the score pane; its meaning lies in
    // viewparts::makePane.
    const viewparts::Pane pane = viewparts::makePane(this, 0);
    m_roster5 =
        viewparts::addRosterBox(pane, QStringLiteral("應到考人數"), QStringLiteral("Combo5"));
    // Every edit of the roster text, typed or set through setRosterSize, redraws the seat board
    // with the new expected count.
    connect(m_roster5, &QComboBox::editTextChanged, this, [this] {
        if (m_board)
            m_board->refresh();
    });
    QPushButton* apply = button(QStringLiteral("確定"), QStringLiteral("Command1"), pane.widget);
    connect(apply, &QPushButton::clicked, this, [this] {
        // The table change is announced only when applyRosterSize reports success.
        if (m_roster.applyRosterSize(rosterSize()))
            emit studentTableChanged();
    });
    QPushButton* absent =
        button(QStringLiteral("顯示缺考學生"), QStringLiteral("Command3"), pane.widget);
    connect(absent, &QPushButton::clicked, this,
            [this] { m_roster.showAbsentSeats(rosterSize()); });
    QPushButton* print =
        button(QStringLiteral("列印報表"), QStringLiteral("Command10"), pane.widget);
    connect(print, &QPushButton::clicked, this, &TestView::printReport);
    QPushButton* refresh =
        button(QStringLiteral("重新整理清單"), QStringLiteral("Command11"), pane.widget);
    connect(refresh, &QPushButton::clicked, this, &TestView::studentTableChanged);
    viewparts::addButtons(pane, {apply, absent, print, refresh});
    m_handIn = new HandInLine(pane.widget);
    pane.layout->addWidget(m_handIn);
    m_pcGrid = viewparts::addGrid(pane, QStringLiteral("TDBGrid1"), m_pcModel);
    // The hint is attached to the student PC grid and shows the text given through setWaitingText.
    m_hint = new GridHint(m_pcGrid);
    return pane.widget;
}

QWidget* TestView::buildScorePane() {
    const viewparts::Pane pane = viewparts::makePane(this, 4);
    m_subject = viewparts::addCombo(pane, QStringLiteral("請選擇科目"), QStringLiteral("Combo7"));
    m_subject->addItems(TestScoreView::subjectCaptions());
    m_session = viewparts::addCombo(pane, QStringLiteral("請選擇場次"), QStringLiteral("Combo1"));
    m_session->setMinimumContentsLength(6);
    m_duplicates =
        button(QStringLiteral("重覆場次座號處理"), QStringLiteral("Command4"), pane.widget);
    m_clear = button(QStringLiteral("清除暫存成績"), QStringLiteral("Command6"), pane.widget);
    m_duplicates->setEnabled(false);
    m_clear->setEnabled(false);
    viewparts::addButtons(pane, {m_duplicates, m_clear});
    // The subject choice goes through a lambda returning chooseSubject's result, while the session
    // choice returns nothing.
    viewparts::connectFilters(
        m_subject, m_session, [this](int index) { return m_scores->chooseSubject(index); },
        [this](const QString& session) { m_scores->chooseSession(session); });
    connect(m_duplicates, &QPushButton::clicked, m_scores, &TestScoreView::findDuplicates);
    // The duplicate rows go to the seat edit window with the button's caption as its title, and
    // the scores are read again after editSeats returns.
    connect(m_scores, &TestScoreView::duplicateSeatsFound, this, [this](const QList<qint64>& rows) {
        editSeats(m_context.review, m_dialogs, rows, QStringLiteral("重覆場次座號處理"), this);
        m_scores->refresh();
    });
    connect(m_clear, &QPushButton::clicked, m_scores, &TestScoreView::clearScores);

    m_chart = makeChart();
    m_scoreGrid =
        viewparts::addGridBeside(pane, QStringLiteral("TDBGrid2"), m_scores->model(), m_chart);
    // The delegate only watches the score grid here, whereas the correction grid also installs it
    // as its item delegate.
    auto* digits = new DigitCellDelegate(m_dialogs, m_scoreGrid);
    digits->watch(m_scoreGrid);
    viewparts::followScores(m_scoreGrid, m_scores->model());
    return pane.widget;
}

QWidget* TestView::buildCorrectionTab() {
    auto* tab = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(tab);
    auto* strip = new QHBoxLayout;
    layout->addLayout(strip);
    auto* notes = new QVBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("※本功能僅提供修改已測驗完畢之學生"), tab));
    notes->addWidget(new QLabel(QStringLiteral("※場次座號請直接於該欄位中修改"), tab));
    strip->addLayout(notes);
    strip->addStretch(1);
    QPushButton* update = button(QStringLiteral("資料更新"), QStringLiteral("Command2"), tab);
    connect(update, &QPushButton::clicked, m_correction, &SeatCorrection::apply);
    strip->addWidget(update);

    m_backupGrid = gridsetup::makeGrid(QStringLiteral("TDB_SurvoraBackup"), tab);
    m_backupGrid->setModel(&m_correction->model());
    // AnyKeyPressed lets the teacher start editing a seat number by typing into the selected cell.
    m_backupGrid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    m_backupGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    auto* digits = new DigitCellDelegate(m_dialogs, m_backupGrid);
    m_backupGrid->setItemDelegate(digits);
    digits->watch(m_backupGrid);
    // Header clicks sort through SeatCorrection rather than the view's own sorting.
    connect(m_backupGrid->horizontalHeader(), &QHeaderView::sectionClicked, m_correction,
            &SeatCorrection::sortByColumn);
    // Each model reset rebuilds the column layout, so the row number column is moved to the front
    // again afterwards; it is skipped when the model has no "no" field (index below 0) or it
    // already leads.
    connect(&m_correction->model(), &QAbstractItemModel::modelReset, this, [this] {
        gridsetup::applyPcLayout(m_backupGrid, m_correction->model());
        // The row number leads.
        QHeaderView* header = m_backupGrid->horizontalHeader();
        const int number = m_correction->model().fieldIndex(QStringLiteral("no"));
        if (number >= 0 && header->visualIndex(number) != 0)
            header->moveSection(header->visualIndex(number), 0);
    });
    layout->addWidget(m_backupGrid, 1);
    return tab;
}

// Charts the "Score" column of the score model as a test score distribution, with the title
// recomputed from the current filters.
ScoreChart* TestView::makeChart() {
    auto* chart = new ScoreChart(m_dialogs, m_context.settings.dataDir, this);
    viewparts::followChart(chart, m_scores->model(), QStringLiteral("Score"),
                           ScoreDistribution::Kind::TestScore, [this] { return chartTitle(); });
    return chart;
}

// For one session, e.g. "3", the title becomes the subject caption, a full-width space and "場次 3";
// the all-sessions caption is used as it is. An out-of-range subject index leaves the subject part
// empty.
QString TestView::chartTitle() const {
    const QString session = m_scores->session() == TestScoreView::allSessions()
                                ? m_scores->session()
                                : QStringLiteral("場次 ") + m_scores->session();
    return TestScoreView::subjectCaptions().value(m_scores->subjectIndex()) + QStringLiteral("　") +
           session;
}

// Both the student PC grid's hint and the seat board show the same waiting text.
void TestView::setWaitingText(const QString& text) {
    m_hint->setText(text);
    m_board->setWaitingText(text);
}

int TestView::rosterSize() const {
    return StatusCounters::rosterFromText(m_roster5->currentText());
}

void TestView::setRosterSize(int students) {
    m_roster5->setEditText(QString::number(students));
}

// Only the first activation takes the subject from the collection setup; later ones keep the
// teacher's current subject choice. The session always comes from m_context.review.session.
void TestView::activate() {
    int subject = m_subject->currentIndex();
    if (!m_activated) {
        m_activated = true;
        subject = TestScoreView::subjectIndexOf(m_context.review.subject);
    }
    viewparts::restoreFilters(
        m_subject, subject, m_session, [this](int index) { return m_scores->chooseSubject(index); },
        m_context.review.session);
}

void TestView::refreshScores() {
    // The refresh is wrapped in gridsetup::keepingPlace on the score grid.
    gridsetup::keepingPlace(m_scoreGrid, [this] { m_scores->refresh(true); });
}

void TestView::takeScoreRefresh(const QList<SqlReader::Query>& queries,
                                const QList<SqlRows>& rows) {
    gridsetup::keepingPlace(m_scoreGrid, [&] { m_scores->takeRefresh(queries, rows); });
}

// Loads the report, logs a database failure under "Command10_Click" without showing the print
// dialog, and reports an empty list with a message instead of printing.
void TestView::printReport() {
    SessionReport report;
    try {
        report = SessionReport::load(
            m_context.school.name,
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("Command10_Click"), error);
        return;
    }
    if (report.rows.isEmpty()) {
        m_dialogs.information(SessionReport::emptyMessage());
        return;
    }
    // Printing happens only after the dialog is accepted; the chart drawn after the table is the
    // score pane's chart, rendered into the rectangle the painter reserves.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        SessionReportPainter::render(
            printer, report,
            [this](QPainter& painter, const QRectF& area) { m_chart->render(painter, area); });
}
