/*
 * Builds the test-mode page: a command bar above two tabs, one splitting the live PC grid over the
 * score grid, the other holding the seat-correction grid. Buttons and combo boxes forward to
 * TestScoreView, SeatCorrection, the roster helper and ControlServer, and changes that touch the
 * student table leave through studentTableChanged. activate brings the subject and session combos
 * in line with the application context, and printReport loads the session report and paints it on
 * a chosen printer.
 */
#include "TestView.h"

#include "CommandBar.h"
#include "ControlServer.h"
#include "DigitCellDelegate.h"
#include "GridSetup.h"
#include "monitor/commands/TeacherCommands.h"
#include "RosterBox.h"
#include "ScoreViewModel.h"
#include "SeatCorrection.h"
#include "SessionReport.h"
#include "SessionReportPainter.h"
#include "shell/AppContext.h"
#include "StatusCounters.h"
#include "SurvoraBackupModel.h"
#include "TestScoreView.h"
#include "ui/Dialogs.h"
#include "ViewSql.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QSqlRecord>
#include <QTableView>
#include <QTabWidget>

namespace {
QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(name);
    return pushButton;
}
} // namespace

TestView::TestView(AppContext& context, Dialogs& dialogs, TeacherCommands& commands,
                   ControlServer& server, SurvoraModel& pcModel, StudentListPresenter& lists,
                   QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogs(dialogs), m_server(server), m_pcModel(pcModel),
      m_scores(new TestScoreView(context, dialogs, this)),
      m_correction(new SeatCorrection(context, dialogs, this)), m_roster(context, dialogs, lists) {
    setObjectName(QStringLiteral("TestView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new CommandBar(commands, QStringLiteral("tbrTest"), this);
    layout->addWidget(m_bar);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("XTab1"));
    layout->addWidget(m_tabs, 1);
    auto* splitter = new QSplitter(Qt::Vertical, m_tabs);
    splitter->setObjectName(QStringLiteral("splTestView"));
    splitter->addWidget(buildPcPane());
    splitter->addWidget(buildScorePane());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    m_tabs->addTab(splitter, QStringLiteral("測驗繳交狀況"));
    m_tabs->addTab(buildCorrectionTab(), QStringLiteral("場次座號修正"));
    // Connected after both tabs exist, because the handler reads m_backupGrid, which
    // buildCorrectionTab sets. The grid's parent is the correction tab, so comparing it with the
    // tab's widget identifies that tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The copy is taken afresh whenever the teacher turns to it.
        if (m_tabs->widget(index) == m_backupGrid->parentWidget())
            m_correction->refresh();
    });

    connect(m_scores, &TestScoreView::inputMethodButtonEnabled, m_bar->inputMethodButton(),
            &QAction::setEnabled);
    connect(m_scores, &TestScoreView::selectionCaptionReset, &commands,
            &TeacherCommands::resetSelectionCaption);
    // The duplicate and clear buttons start disabled, and only the score view switches them.
    connect(m_scores, &TestScoreView::scoreCommandsEnabled, this, [this](bool enabled) {
        m_duplicates->setEnabled(enabled);
        m_clear->setEnabled(enabled);
    });
    // After the seat numbers are written back, the score grid is read again and the owner is told
    // the student table changed.
    connect(m_correction, &SeatCorrection::tablesChanged, this, [this] {
        m_scores->refresh();
        emit studentTableChanged();
    });
}

QWidget* TestView::buildPcPane() {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 0);
    auto* strip = new QHBoxLayout;
    layout->addLayout(strip);
    strip->addWidget(new QLabel(QStringLiteral("應到考人數"), pane));
    m_roster5 = rosterbox::make(QStringLiteral("Combo5"), pane);
    strip->addWidget(m_roster5);
    // Every edit of the roster text is sent to the server at once; the confirm button below
    // separately applies it to the roster.
    connect(m_roster5, &QComboBox::editTextChanged, this,
            [this] { m_server.setTestRoster(rosterSize()); });
    QPushButton* apply = button(QStringLiteral("確定"), QStringLiteral("Command1"), pane);
    connect(apply, &QPushButton::clicked, this, [this] {
        // studentTableChanged is emitted only when applyRosterSize reports a change.
        if (m_roster.applyRosterSize(rosterSize()))
            emit studentTableChanged();
    });
    QPushButton* absent = button(QStringLiteral("顯示缺考學生"), QStringLiteral("Command3"), pane);
    connect(absent, &QPushButton::clicked, this,
            [this] { m_roster.showAbsentSeats(rosterSize()); });
    QPushButton* print = button(QStringLiteral("列印報表"), QStringLiteral("Command10"), pane);
    connect(print, &QPushButton::clicked, this, &TestView::printReport);
    QPushButton* refresh =
        button(QStringLiteral("重新整理清單"), QStringLiteral("Command11"), pane);
    // Refreshing the list is only a request to the owner; this view holds no PC query of its own.
    connect(refresh, &QPushButton::clicked, this, &TestView::studentTableChanged);
    for (QPushButton* each : {apply, absent, print, refresh})
        strip->addWidget(each);
    strip->addStretch(1);

    m_pcGrid = gridsetup::makeGrid(QStringLiteral("TDBGrid1"), pane);
    m_pcGrid->setModel(&m_pcModel);
    layout->addWidget(m_pcGrid, 1);
    return pane;
}

QWidget* TestView::buildScorePane() {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* strip = new QHBoxLayout;
    layout->addLayout(strip);
    strip->addWidget(new QLabel(QStringLiteral("請選擇科目"), pane));
    m_subject = new QComboBox(pane);
    m_subject->setObjectName(QStringLiteral("Combo7"));
    m_subject->addItems(TestScoreView::subjectCaptions());
    strip->addWidget(m_subject);
    strip->addWidget(new QLabel(QStringLiteral("請選擇場次"), pane));
    m_session = new QComboBox(pane);
    m_session->setObjectName(QStringLiteral("Combo1"));
    m_session->setMinimumContentsLength(6);
    strip->addWidget(m_session);
    m_duplicates = button(QStringLiteral("重覆場次座號處理"), QStringLiteral("Command4"), pane);
    m_clear = button(QStringLiteral("清除暫存成績"), QStringLiteral("Command6"), pane);
    m_duplicates->setEnabled(false);
    m_clear->setEnabled(false);
    strip->addWidget(m_duplicates);
    strip->addWidget(m_clear);
    strip->addStretch(1);
    // Choosing a subject yields its session list, which replaces the contents of the session
    // combo.
    connect(m_subject, &QComboBox::currentIndexChanged, this,
            [this](int index) { fillSessions(m_scores->chooseSubject(index)); });
    connect(m_session, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 arrives when the combo empties and is skipped.
        if (index >= 0)
            m_scores->chooseSession(m_session->itemText(index));
    });
    connect(m_duplicates, &QPushButton::clicked, m_scores, &TestScoreView::findDuplicates);
    connect(m_clear, &QPushButton::clicked, m_scores, &TestScoreView::clearScores);

    m_scoreGrid = gridsetup::makeGrid(QStringLiteral("TDBGrid2"), pane);
    m_scoreGrid->setModel(&m_scores->model());
    auto* digits = new DigitCellDelegate(m_dialogs, m_scoreGrid);
    digits->watch(m_scoreGrid);
    connect(m_scoreGrid->horizontalHeader(), &QHeaderView::sectionClicked, &m_scores->model(),
            &ScoreViewModel::sortByColumn);
    // A new view gets the full score layout; reading the same view again only widens the columns
    // to their content.
    connect(&m_scores->model(), &ScoreViewModel::reread, this, [this](bool newView) {
        if (newView)
            gridsetup::applyScoreLayout(m_scoreGrid, m_scores->model());
        else
            gridsetup::widenToContent(m_scoreGrid);
    });
    layout->addWidget(m_scoreGrid, 1);
    return pane;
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
    // Any key starts editing, so the teacher can type over a seat number directly.
    m_backupGrid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    m_backupGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    auto* digits = new DigitCellDelegate(m_dialogs, m_backupGrid);
    m_backupGrid->setItemDelegate(digits);
    digits->watch(m_backupGrid);
    connect(m_backupGrid->horizontalHeader(), &QHeaderView::sectionClicked, m_correction,
            &SeatCorrection::sortByColumn);
    // The layout is applied again after every reset, since each refresh reads the copy anew. The
    // no column is then moved to the first visual position, unless it is missing or already first.
    connect(&m_correction->model(), &QAbstractItemModel::modelReset, this, [this] {
        gridsetup::applyPcLayout(m_backupGrid, m_correction->model());
        // The row number leads.
        QHeaderView* header = m_backupGrid->horizontalHeader();
        const int number = m_correction->model().record().indexOf(QStringLiteral("no"));
        if (number >= 0 && header->visualIndex(number) != 0)
            header->moveSection(header->visualIndex(number), 0);
    });
    layout->addWidget(m_backupGrid, 1);
    return tab;
}

void TestView::fillSessions(const QStringList& sessions) {
    // Signals are blocked while the list is replaced and the first entry chosen, so none of these
    // steps calls chooseSession.
    const QSignalBlocker blocker(m_session);
    m_session->clear();
    m_session->addItems(sessions);
    m_session->setCurrentIndex(0);
}

int TestView::rosterSize() const {
    return StatusCounters::rosterFromText(m_roster5->currentText());
}

void TestView::activate() {
    int subject = m_subject->currentIndex();
    // The first activation takes the subject from the application context; later ones keep what
    // the combo shows.
    if (!m_activated) {
        m_activated = true;
        subject = TestScoreView::subjectIndexOf(m_context.currentSubject);
    }
    const QString session = m_context.currentSession;
    {
        // Blocked so that setting the index does not run the subject handler; fillSessions below
        // does that work once.
        const QSignalBlocker blocker(m_subject);
        m_subject->setCurrentIndex(subject);
    }
    fillSessions(m_scores->chooseSubject(subject));
    const int chosen = m_session->findText(session);
    // Index 0 is already current after fillSessions, and -1 means the session is not listed, so
    // only a later match is set.
    if (chosen > 0)
        m_session->setCurrentIndex(chosen);
}

void TestView::refreshScores() {
    // keepingPlace wraps the read so the grid's place is kept across it.
    gridsetup::keepingPlace(m_scoreGrid, [this] { m_scores->refresh(true); });
}

void TestView::printReport() {
    SessionReport report;
    try {
        // The print time is formatted as year-month-day hours:minutes.
        report = SessionReport::load(m_context.schoolName, QDateTime::currentDateTime().toString(
                                                               QStringLiteral("yyyy-MM-dd HH:mm")));
    } catch (const ViewSql::Failure& failure) {
        ViewSql::log(m_context, QStringLiteral("Command10_Click"), failure);
        return;
    }
    // Nothing is printed for an empty list; the teacher gets the report's empty message instead.
    if (report.rows.isEmpty()) {
        m_dialogs.information(SessionReport::emptyMessage());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The report is painted only when the teacher accepts the print dialog; the page count it
    // returns is not used.
    if (dialog.exec() == QDialog::Accepted)
        SessionReportPainter::render(printer, report);
}
