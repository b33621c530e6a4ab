/*
 * Builds the training tab: a command bar above one tab whose vertical splitter holds the PC pane
 * (roster combo, refresh button, PC grid) and the score pane (subject and class combos, review and
 * clear buttons, score grid). Score logic lives in TrainingScoreView. This widget passes combo
 * choices to it and routes its signals to the bar's input-method action, the teacher commands and
 * the clear button. activate must run when the view is shown. The first time, it takes the subject
 * from AppContext; later, it keeps the combo's subject. Both times it reloads the classes and
 * reselects the context's class.
 */
#include "TrainingView.h"

#include "CommandBar.h"
#include "ControlServer.h"
#include "GridSetup.h"
#include "monitor/commands/TeacherCommands.h"
#include "RosterBox.h"
#include "ScoreViewModel.h"
#include "shell/AppContext.h"
#include "StatusCounters.h"
#include "SurvoraModel.h"
#include "TrainingScoreView.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTabWidget>

namespace {
// Creates a push button with its caption and object name; the names (Command5, Command7,
// Command12) identify the buttons.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(name);
    return pushButton;
}
} // namespace

// m_scores is created in the initializer list because buildScorePane, called below, binds the
// score grid to its model and signals.
TrainingView::TrainingView(AppContext& context, Dialogs& dialogs, TeacherCommands& commands,
                           ControlServer& server, SurvoraModel& pcModel, QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogs(dialogs), m_server(server),
      m_scores(new TrainingScoreView(context, dialogs, this)) {
    setObjectName(QStringLiteral("TrainingView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new CommandBar(commands, QStringLiteral("tbrTraining"), this);
    layout->addWidget(m_bar);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("XTab2"));
    layout->addWidget(m_tabs, 1);
    auto* splitter = new QSplitter(Qt::Vertical, m_tabs);
    splitter->setObjectName(QStringLiteral("splTrainingView"));
    splitter->addWidget(buildPcPane(pcModel));
    splitter->addWidget(buildScorePane());
    // Equal stretch factors make the two panes share the tab's height evenly.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    m_tabs->addTab(splitter, QStringLiteral("練習繳交狀況"));

    // These connections come after both panes are built; the lambda below needs m_clear, which
    // only buildScorePane creates.
    connect(m_scores, &TrainingScoreView::inputMethodButtonEnabled, m_bar->inputMethodButton(),
            &QAction::setEnabled);
    connect(m_scores, &TrainingScoreView::selectionCaptionReset, &commands,
            &TeacherCommands::resetSelectionCaption);
    connect(m_scores, &TrainingScoreView::scoreCommandsEnabled, this,
            [this](bool enabled) { m_clear->setEnabled(enabled); });
}

QWidget* TrainingView::buildPcPane(SurvoraModel& pcModel) {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 0);
    auto* strip = new QHBoxLayout;
    layout->addLayout(strip);
    strip->addWidget(new QLabel(QStringLiteral("設定學生人數"), pane));
    m_roster6 = rosterbox::make(QStringLiteral("Combo6"), pane);
    strip->addWidget(m_roster6);
    // Every edit of the roster text, including partial typing, is parsed and pushed to the server
    // at once.
    connect(m_roster6, &QComboBox::editTextChanged, this, [this](const QString& text) {
        m_server.setPracticeRoster(StatusCounters::rosterFromText(text));
    });
    QPushButton* refresh =
        button(QStringLiteral("重新整理清單"), QStringLiteral("Command12"), pane);
    connect(refresh, &QPushButton::clicked, this, &TrainingView::studentTableChanged);
    strip->addWidget(refresh);
    strip->addStretch(1);

    m_pcGrid = gridsetup::makeGrid(QStringLiteral("TDBGrid5"), pane);
    m_pcGrid->setModel(&pcModel);
    layout->addWidget(m_pcGrid, 1);
    return pane;
}

QWidget* TrainingView::buildScorePane() {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* strip = new QHBoxLayout;
    layout->addLayout(strip);
    strip->addWidget(new QLabel(QStringLiteral("請選擇科目"), pane));
    m_subject = new QComboBox(pane);
    m_subject->setObjectName(QStringLiteral("Combo8"));
    m_subject->addItems(TrainingScoreView::subjectCaptions());
    strip->addWidget(m_subject);
    strip->addWidget(new QLabel(QStringLiteral("請選擇收錄班級"), pane));
    m_class = new QComboBox(pane);
    m_class->setObjectName(QStringLiteral("Combo4"));
    m_class->setMinimumContentsLength(8);
    strip->addWidget(m_class);
    QPushButton* review = button(QStringLiteral("覆核成績"), QStringLiteral("Command5"), pane);
    m_clear = button(QStringLiteral("清除暫存成績"), QStringLiteral("Command7"), pane);
    // The clear button stays disabled until TrainingScoreView reports, through
    // scoreCommandsEnabled, that there are rows to clear.
    m_clear->setEnabled(false);
    strip->addWidget(review);
    strip->addWidget(m_clear);
    strip->addStretch(1);
    // A subject choice makes chooseSubject switch the grid to all classes, and its class list
    // refills the class combo. fillClasses blocks the combo's signals, so this does not also
    // trigger chooseClass.
    connect(m_subject, &QComboBox::currentIndexChanged, this,
            [this](int index) { fillClasses(m_scores->chooseSubject(index)); });
    connect(m_class, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means the combo is empty, so there is no class to pass on.
        if (index >= 0)
            m_scores->chooseClass(m_class->itemText(index));
    });
    connect(review, &QPushButton::clicked, this, &TrainingView::startReview);
    // The bool result of clearScores is dropped by this connection; the grid learns of the change
    // through the model's own signals.
    connect(m_clear, &QPushButton::clicked, m_scores, &TrainingScoreView::clearScores);

    m_scoreGrid = gridsetup::makeGrid(QStringLiteral("TDBGrid3"), pane);
    m_scoreGrid->setModel(&m_scores->model());
    connect(m_scoreGrid->horizontalHeader(), &QHeaderView::sectionClicked, &m_scores->model(),
            &ScoreViewModel::sortByColumn);
    // A new view (another subject or filter) gets the full score layout again; a plain reread only
    // widens columns to fit the new content.
    connect(&m_scores->model(), &ScoreViewModel::reread, this, [this](bool newView) {
        if (newView)
            gridsetup::applyScoreLayout(m_scoreGrid, m_scores->model());
        else
            gridsetup::widenToContent(m_scoreGrid);
    });
    layout->addWidget(m_scoreGrid, 1);
    return pane;
}

void TrainingView::fillClasses(const QStringList& classes) {
    // Blocking keeps clear, addItems and setCurrentIndex(0) from calling chooseClass. Index 0 is
    // "所有班級", which chooseSubject has already made the current class.
    const QSignalBlocker blocker(m_class);
    m_class->clear();
    m_class->addItems(classes);
    m_class->setCurrentIndex(0);
}

void TrainingView::startReview() {
    // The review window that takes over from here comes with the review module.
    if (m_scores->reviewCanStart())
        m_dialogs.information(QStringLiteral("尚未提供此功能"));
}

void TrainingView::activate() {
    // After the first activation, the subject the teacher last chose in the combo is kept.
    int subject = m_subject->currentIndex();
    if (!m_activated) {
        m_activated = true;
        subject = TrainingScoreView::subjectIndexOf(m_context.currentSubject);
    }
    const QString className = m_context.currentClass;
    {
        // Blocked so that setting the index does not run chooseSubject through the combo signal.
        // The call below runs it exactly once, even when the index did not change.
        const QSignalBlocker blocker(m_subject);
        m_subject->setCurrentIndex(subject);
    }
    // chooseSubject runs here even when the subject is unchanged, so the class list is rebuilt and
    // picks up classes whose scores arrived since the last activation.
    fillClasses(m_scores->chooseSubject(subject));
    // Index 0 is already current, and -1 means the context's class holds no scores of this
    // subject; in both cases all classes stay shown. Otherwise the unblocked setCurrentIndex runs
    // chooseClass.
    const int chosen = m_class->findText(className);
    if (chosen > 0)
        m_class->setCurrentIndex(chosen);
}

void TrainingView::refreshScores() {
    // keepingPlace wraps the reread so the grid keeps its scroll position. With true, refresh
    // reads again only when the collected scores changed since the last reading.
    gridsetup::keepingPlace(m_scoreGrid, [this] { m_scores->refresh(true); });
}
