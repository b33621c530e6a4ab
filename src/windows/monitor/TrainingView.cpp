/*
 * Builds the practice page of the monitoring window, much like the test view but without a
 * correction tab: a status tab with the student PC grid above the practice scores, and a seat
 * board tab. TrainingScoreView is created in the initializer list so the score pane and both
 * charts can read its model. The student PC model is passed only to buildPcPane and the seat board
 * and not stored. The teacher's refresh button and the seat board's selection are announced
 * through studentTableChanged, and a score review is requested through reviewRequested.
 */
#include "windows/monitor/TrainingView.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "grids/ScoreViewModel.h"
#include "logic/monitor/ConsoleExports.h"
#include "logic/monitor/SurvoraModel.h"
#include "logic/monitor/TeacherCommands.h"
#include "logic/monitor/TrainingScoreView.h"
#include "server/StatusCounters.h"
#include "widgets/ScoreChart.h"
#include "windows/monitor/CommandBar.h"
#include "windows/monitor/GridHint.h"
#include "windows/monitor/GridSetup.h"
#include "windows/monitor/HandInLine.h"
#include "windows/monitor/SeatBoardView.h"
#include "windows/monitor/ViewParts.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using viewparts::button;

TrainingView::TrainingView(AppContext& context, Dialogs& dialogs, TeacherCommands& commands,
                           SurvoraModel& pcModel, QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogs(dialogs),
      m_scores(new TrainingScoreView(context, dialogs, this)) {
    setObjectName(QStringLiteral("TrainingView"));
    m_bar = new CommandBar(commands, QStringLiteral("tbrTraining"), this);
    // The status tab is added first, so the seat board becomes the second tab.
    m_tabs = viewparts::frame(this, m_bar, QStringLiteral("XTab2"));
    viewparts::addStatusTab(m_tabs, QStringLiteral("splTrainingView"),
                            QStringLiteral("練習繳交狀況"), buildPcPane(pcModel), buildScorePane());
    // Built after buildPcPane, which is why the roster box handler checks m_board for null.
    m_board = new SeatBoardView(
        pcModel, [this] { return rosterSize(); }, context.settings, makeChart(), m_tabs);
    m_tabs->addTab(m_board, QStringLiteral("座位圖"));
    // m_handIn comes from buildPcPane; it is filled once here and then on every board refresh.
    connect(m_board, &SeatBoardView::refreshed, m_handIn, &HandInLine::showProgress);
    connect(m_board, &SeatBoardView::selectionChanged, this, &TrainingView::studentTableChanged);
    m_handIn->showProgress(m_board->board());

    viewparts::connectToolbar(*m_scores, *m_bar, commands);
    // The `false` flag selects the practice variant of the export formats and of ConsoleExports.
    m_bar->addExports(ConsoleExports::formats(false));
    auto* exports = new ConsoleExports(context, dialogs, *m_scores, false, this);
    connect(m_bar, &CommandBar::exportChosen, exports, &ConsoleExports::run);
    connect(exports, &ConsoleExports::ticksCleared, &commands,
            &TeacherCommands::resetSelectionCaption);
    // Only the clear button follows the score view's state; the review button stays enabled and
    // checks in startReview instead.
    connect(m_scores, &TrainingScoreView::scoreCommandsEnabled, this,
            [this](bool enabled) { m_clear->setEnabled(enabled); });
}

QWidget* TrainingView::buildPcPane(SurvoraModel& pcModel) {
    const viewparts::Pane pane = viewparts::makePane(this, 0);
    m_roster6 =
        viewparts::addRosterBox(pane, QStringLiteral("設定學生人數"), QStringLiteral("Combo6"));
    // Any change of the student count text redraws the seat board with the new number.
    connect(m_roster6, &QComboBox::editTextChanged, this, [this] {
        if (m_board)
            m_board->refresh();
    });
    QPushButton* refresh =
        button(QStringLiteral("重新整理清單"), QStringLiteral("Command12"), pane.widget);
    connect(refresh, &QPushButton::clicked, this, &TrainingView::studentTableChanged);
    viewparts::addButtons(pane, {refresh});
    m_handIn = new HandInLine(pane.widget);
    pane.layout->addWidget(m_handIn);
    m_pcGrid = viewparts::addGrid(pane, QStringLiteral("TDBGrid5"), pcModel);
    // The hint shows on the student PC grid the text given through setWaitingText.
    m_hint = new GridHint(m_pcGrid);
    return pane.widget;
}

QWidget* TrainingView::buildScorePane() {
    const viewparts::Pane pane = viewparts::makePane(this, 4);
    m_subject = viewparts::addCombo(pane, QStringLiteral("請選擇科目"), QStringLiteral("Combo8"));
    m_subject->addItems(TrainingScoreView::subjectCaptions());
    m_class = viewparts::addCombo(pane, QStringLiteral("請選擇收錄班級"), QStringLiteral("Combo4"));
    m_class->setMinimumContentsLength(8);
    QPushButton* review =
        button(QStringLiteral("覆核成績"), QStringLiteral("Command5"), pane.widget);
    m_clear = button(QStringLiteral("清除暫存成績"), QStringLiteral("Command7"), pane.widget);
    m_clear->setEnabled(false);
    viewparts::addButtons(pane, {review, m_clear});
    // The second filter here chooses a class, not a session as in the test view.
    viewparts::connectFilters(
        m_subject, m_class, [this](int index) { return m_scores->chooseSubject(index); },
        [this](const QString& className) { m_scores->chooseClass(className); });
    connect(review, &QPushButton::clicked, this, &TrainingView::startReview);
    connect(m_clear, &QPushButton::clicked, m_scores, &TrainingScoreView::clearScores);

    m_chart = makeChart();
    m_scoreGrid =
        viewparts::addGridBeside(pane, QStringLiteral("TDBGrid3"), m_scores->model(), m_chart);
    // Unlike the test view's score grid, no digit delegate is attached to this grid.
    viewparts::followScores(m_scoreGrid, m_scores->model());
    return pane.widget;
}

// Charts the "Average" column of the score model as a practice speed distribution, with the title
// taken from the current subject and class.
ScoreChart* TrainingView::makeChart() {
    auto* chart = new ScoreChart(m_dialogs, m_context.settings.dataDir, this);
    viewparts::followChart(chart, m_scores->model(), QStringLiteral("Average"),
                           ScoreDistribution::Kind::PracticeSpeed, [this] { return chartTitle(); });
    return chart;
}

// Subject caption, a full-width space and the class name; an out-of-range subject index leaves the
// subject part empty.
QString TrainingView::chartTitle() const {
    return TrainingScoreView::subjectCaptions().value(m_scores->subjectIndex()) +
           QStringLiteral("　") + m_scores->className();
}

int TrainingView::rosterSize() const {
    return StatusCounters::rosterFromText(m_roster6->currentText());
}

void TrainingView::setWaitingText(const QString& text) {
    m_hint->setText(text);
    m_board->setWaitingText(text);
}

// The review is requested only when the score view says it can start; the signal carries no data.
void TrainingView::startReview() {
    if (m_scores->reviewCanStart())
        emit reviewRequested();
}

// Only the first activation takes the subject from the collection setup; later ones keep the
// current choice, and the class always comes from m_context.review.className.
void TrainingView::activate() {
    int subject = m_subject->currentIndex();
    if (!m_activated) {
        m_activated = true;
        subject = TrainingScoreView::subjectIndexOf(m_context.review.subject);
    }
    viewparts::restoreFilters(
        m_subject, subject, m_class, [this](int index) { return m_scores->chooseSubject(index); },
        m_context.review.className);
}

void TrainingView::refreshScores() {
    // The refresh is wrapped in gridsetup::keepingPlace on the score grid.
    gridsetup::keepingPlace(m_scoreGrid, [this] { m_scores->refresh(true); });
}

void TrainingView::takeScoreRefresh(const QList<SqlReader::Query>& queries,
                                    const QList<SqlRows>& rows) {
    gridsetup::keepingPlace(m_scoreGrid, [&] { m_scores->takeRefresh(queries, rows); });
}
