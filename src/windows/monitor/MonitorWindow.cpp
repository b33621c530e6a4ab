/*
 * Monitoring window holding a test view and a training view in a stack; both share one
 * SurvoraModel of student PC rows. Server changes start a timer for the oldest unshown change and
 * notify RefreshPacer. When the pacer triggers, the PC and score queries are read on SqlReader,
 * and the PC rows and then the scores are shown in separate steps. A synchronous read through
 * refreshPcGrid raises m_pcReadings, so an asynchronous result started earlier is dropped. The
 * status bar combines the server's counters with the rows shown.
 */
#include "windows/monitor/MonitorWindow.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/monitor/DispatchCommand.h"
#include "logic/monitor/RefreshPacer.h"
#include "logic/monitor/StepAfterDrawing.h"
#include "logic/monitor/SurvoraModel.h"
#include "logic/monitor/TeacherCommands.h"
#include "logic/monitor/TestScoreView.h"
#include "logic/monitor/TrainingScoreView.h"
#include "server/ControlServer.h"
#include "server/ControlServerHub.h"
#include "server/ListenStatus.h"
#include "server/ServerConnections.h"
#include "server/StatusCounters.h"
#include "server/StorageStatus.h"
#include "store/ErrorLog.h"
#include "store/Sql.h"
#include "widgets/SteadyLabel.h"
#include "windows/monitor/CommandBar.h"
#include "windows/monitor/GridSetup.h"
#include "windows/monitor/QtDispatchFileChooser.h"
#include "windows/monitor/SeatBoardView.h"
#include "windows/monitor/SendProcessPresenter.h"
#include "windows/monitor/StudentListWindows.h"
#include "windows/monitor/TestView.h"
#include "windows/monitor/TrainingView.h"
#include "windows/pclist/AddPcDialog.h"
#include "wire/SocketElements.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>

namespace {
// "sm.monitor.refresh.info=true" in QT_LOGGING_RULES logs every grid refresh: how long the
// oldest change waited to be shown and how long reading took.
Q_LOGGING_CATEGORY(lcRefresh, "sm.monitor.refresh", QtWarningMsg)

const QString kReceiveFiles = QStringLiteral("receive-files");
// Names given to the window opener; a missing opener, or one that returns false, brings up an
// information dialog.
const QString kReview = QStringLiteral("review");
// Names a failed reading of the student PC grid in the error log.
const QString kPcGridRefresh = QStringLiteral("PcGrid_Refresh");
} // namespace

// m_commands and m_dispatch are made before the views, because the views take *m_commands. The hub
// takes the window only after every connection is made.
MonitorWindow::MonitorWindow(AppContext& context, Dialogs& dialogs, ControlServerHub& hub,
                             QWidget* parent, WindowOpener openWindow)
    : QMainWindow(parent), m_context(context), m_dialogs(dialogs), m_hub(hub),
      m_openWindow(std::move(openWindow)), m_server(&hub.server()),
      m_pcModel(new SurvoraModel(this)),
      m_pacer(new RefreshPacer(RefreshRate::initial().milliseconds(), this)),
      m_reader(new SqlReader(this)), m_nextStep(new StepAfterDrawing(this)),
      m_lists(std::make_unique<StudentListWindows>(this)),
      m_connections(std::make_unique<ServerConnections>(*m_server)),
      m_chooser(std::make_unique<QtDispatchFileChooser>(context, this)),
      m_presenter(std::make_unique<SendProcessPresenter>(this)) {
    setObjectName(QStringLiteral("frm_Keyin_Send"));
    setWindowTitle(QStringLiteral("網路監控"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 700);
    // The window starts collecting test scores.
    m_context.mode.testMode = true;

    // Owned through Qt parenting, but the destructor deletes these two explicitly so that they go
    // first.
    m_commands = new TeacherCommands(context, dialogs, *m_server, *m_lists, this);
    m_dispatch =
        new DispatchCommand(context, dialogs, *m_connections, *m_chooser, m_presenter.get(), this);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    m_noticeBar = new QWidget(central);
    m_noticeBar->setObjectName(QStringLiteral("barNotice"));
    m_noticeBar->setAutoFillBackground(true);
    QPalette noticeColours = m_noticeBar->palette();
    noticeColours.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc2));
    noticeColours.setColor(QPalette::WindowText, Qt::black);
    m_noticeBar->setPalette(noticeColours);
    auto* noticeLayout = new QHBoxLayout(m_noticeBar);
    noticeLayout->setContentsMargins(8, 4, 8, 4);
    m_notice = new QLabel(m_noticeBar);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    noticeLayout->addWidget(m_notice, 1);
    auto* dismiss = new QPushButton(QStringLiteral("知道了"), m_noticeBar);
    dismiss->setObjectName(QStringLiteral("btnNoticeClose"));
    connect(dismiss, &QPushButton::clicked, m_noticeBar, &QWidget::hide);
    noticeLayout->addWidget(dismiss);
    // Stays hidden until showNotice; the dismiss button only hides it again.
    m_noticeBar->hide();
    centralLayout->addWidget(m_noticeBar);
    m_views = new QStackedWidget(central);
    m_views->setObjectName(QStringLiteral("stkViews"));
    centralLayout->addWidget(m_views, 1);
    setCentralWidget(central);
    // Both views share m_pcModel, so one read fills both PC grids.
    m_testView = new TestView(context, dialogs, *m_commands, *m_pcModel, *m_lists, m_views);
    m_trainingView = new TrainingView(context, dialogs, *m_commands, *m_pcModel, m_views);
    m_views->addWidget(m_testView);
    m_views->addWidget(m_trainingView);

    buildMenu();
    buildStatusBar();
    connectViews();
    connect(m_server, &ControlServer::pcTableChanged, this, &MonitorWindow::noteChange);
    connect(m_pacer, &RefreshPacer::triggered, this, &MonitorWindow::refreshGridsInSteps);
    connect(m_server, &ControlServer::countersChanged, this, &MonitorWindow::showCounters);
    connect(m_server, &ControlServer::storageChanged, this, &MonitorWindow::showListening);
    connect(m_commands, &TeacherCommands::survoraChanged, this, &MonitorWindow::refreshPcGrid);
    connect(m_commands, &TeacherCommands::collectionModeChanged, this, &MonitorWindow::showMode);
    connect(m_dispatch, &DispatchCommand::survoraChanged, this, &MonitorWindow::refreshPcGrid);

    m_hub.take(*this);
    showListening();
    // Makes the first display: the test view, the checked menu item, a synchronous PC read and the
    // counters.
    showMode(true);
}

MonitorWindow::~MonitorWindow() {
    // Commands go first, while what they use is whole; the server stops unless another window
    // took it over.
    delete m_dispatch;
    delete m_commands;
    // Once this disconnect is done, no server signal reaches the window while it releases the hub
    // and tears down.
    disconnect(m_server, nullptr, this, nullptr);
    m_hub.release(*this);
    // The views go before the unique_ptr members are destroyed after this body, so m_lists is
    // still alive while the views are destroyed.
    delete m_views;
}

QString MonitorWindow::serverOwnerTitle() const {
    return windowTitle();
}

ServerSettings MonitorWindow::serverSettings() const {
    return {m_testView->rosterSize(), m_trainingView->rosterSize(), m_returnFiles->isChecked()};
}

void MonitorWindow::applyWorkMode(WorkMode& mode) const {
    mode.workMode = WorkMode::typing();
    // Any current widget other than the training view counts as test mode.
    mode.testMode = m_views->currentWidget() != m_trainingView;
}

void MonitorWindow::serverHandedOver() {
    // The views and commands of this window act on the students of the running collection only.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    // Queued, so the close runs after the current call has returned; the parent frame is closed
    // when there is one.
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

void MonitorWindow::buildMenu() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("成績收錄作業"));
    menu->setObjectName(QStringLiteral("mnu_Collection"));
    m_trainMode = menu->addAction(QStringLiteral("收錄練習成績"));
    m_trainMode->setObjectName(QStringLiteral("mnu_TrainCollectionMode"));
    m_testMode = menu->addAction(QStringLiteral("收錄測驗成績"));
    m_testMode->setObjectName(QStringLiteral("mnu_TestCollectionMode"));
    // Triggering only asks TeacherCommands to switch; the check marks are set by showMode when
    // collectionModeChanged arrives.
    for (QAction* mode : {m_trainMode, m_testMode}) {
        mode->setCheckable(true);
        connect(mode, &QAction::triggered, this,
                [this, mode] { m_commands->switchCollectionMode(mode == m_testMode); });
    }
    menu->addSeparator();
    m_collectionFiles = menu->addAction(QStringLiteral("開始收錄檔案"));
    m_collectionFiles->setObjectName(QStringLiteral("mnu_CollectionFiles"));
    connect(m_collectionFiles, &QAction::triggered, this, &MonitorWindow::openCollectionFiles);
    m_returnFiles = menu->addAction(QStringLiteral("測驗檔案是否併同成績回傳"));
    m_returnFiles->setObjectName(QStringLiteral("mnu_ReturnFilesWithScore"));
    m_returnFiles->setCheckable(true);
}

void MonitorWindow::buildStatusBar() {
    m_address = new QLabel(QStringLiteral("IP：") + SocketElements::localIpv4(), this);
    m_address->setObjectName(QStringLiteral("lblAddress"));
    statusBar()->addWidget(m_address);
    m_listening = new QLabel(this);
    m_listening->setObjectName(QStringLiteral("lblListening"));
    statusBar()->addWidget(m_listening, 1);
    m_connected = new QLabel(this);
    m_connected->setObjectName(QStringLiteral("lblConnected"));
    m_handedIn = new QLabel(this);
    m_handedIn->setObjectName(QStringLiteral("lblHandedIn"));
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("lblMissing"));
    // A minimum width keeps the permanent counters from shifting as their numbers change.
    for (QLabel* counter : {m_connected, m_handedIn, m_missing}) {
        counter->setMinimumWidth(120);
        statusBar()->addPermanentWidget(counter);
    }
}

void MonitorWindow::connectViews() {
    for (CommandBar* bar : {m_testView->commandBar(), m_trainingView->commandBar()}) {
        // A caption that matches no DispatchKind is ignored.
        connect(bar, &CommandBar::dispatchChosen, this, [this](const QString& caption) {
            if (const std::optional<DispatchKind> kind = DispatchKind::forMenuCaption(caption))
                m_dispatch->run(*kind);
        });
        connect(bar, &CommandBar::refreshRateChosen, this, &MonitorWindow::setRefreshRate);
        connect(bar, &CommandBar::addPcChosen, this, &MonitorWindow::addPc);
    }
    connect(m_testView, &TestView::studentTableChanged, this, &MonitorWindow::refreshPcGrid);
    connect(m_trainingView, &TrainingView::studentTableChanged, this,
            &MonitorWindow::refreshPcGrid);
    connect(m_trainingView, &TrainingView::reviewRequested, this, [this] {
        if (!m_openWindow || !m_openWindow(kReview))
            m_dialogs.information(QStringLiteral("尚未提供此功能"));
    });
}

bool MonitorWindow::returnFilesRequested() const {
    return m_returnFiles->isChecked();
}

// One rate drives both the server's housekeeping and the grid pacer, and both command bars show
// it.
void MonitorWindow::setRefreshRate(const RefreshRate& rate) {
    m_rate = rate;
    m_server->setHousekeepingInterval(rate.milliseconds());
    m_pacer->setInterval(rate.milliseconds());
    m_testView->commandBar()->showRefreshRate(rate);
    m_trainingView->commandBar()->showRefreshRate(rate);
}

int MonitorWindow::gridRefreshInterval() const {
    return m_pacer->interval();
}

void MonitorWindow::showMode(bool testMode) {
    m_views->setCurrentWidget(testMode ? static_cast<QWidget*>(m_testView) : m_trainingView);
    m_testMode->setChecked(testMode);
    m_trainMode->setChecked(!testMode);
    // Collecting files is offered in test mode only.
    m_collectionFiles->setEnabled(testMode);
    refreshPcGrid();
    if (testMode)
        m_testView->activate();
    else
        m_trainingView->activate();
    // The counters are shown again because the missing-count text depends on the mode.
    showCounters(m_server->counters());
}

// The timer starts only at the first unshown change. For example, changes at 0 ms and 400 ms
// followed by a refresh at 1000 ms log a wait of 1000 ms.
void MonitorWindow::noteChange() {
    if (!m_unshownSince.isValid())
        m_unshownSince.start();
    m_pacer->notify();
}

void MonitorWindow::readPcGrid() {
    // Raised on every read on this thread, which is how showReadGrids recognises its result as
    // older than this one.
    ++m_pcReadings;
    showPcRows(Sql::rows(SurvoraModel::refreshQuery().statement));
}

QTableView* MonitorWindow::shownPcGrid() const {
    return m_context.mode.testMode ? m_testView->pcGrid() : m_trainingView->pcGrid();
}

void MonitorWindow::refreshShownScores() {
    if (m_context.mode.testMode)
        m_testView->refreshScores();
    else
        m_trainingView->refreshScores();
}

// Only SqlError is caught; any other exception propagates to the caller.
void MonitorWindow::refreshPcGrid() {
    try {
        readPcGrid();
    } catch (const SqlError& error) {
        // The grid shows what it showed; the next refresh tries again.
        ErrorLog(m_context.settings).write(kPcGridRefresh, error);
        return;
    }
    // The seat boards follow the rows (and the roster with them) by themselves.
    gridsetup::widenToContent(shownPcGrid());
}

// Reads the PC grid and the shown scores synchronously on this thread and logs the same timings.
void MonitorWindow::refreshGrids() {
    QElapsedTimer reading;
    reading.start();
    const qint64 waited = m_unshownSince.isValid() ? m_unshownSince.elapsed() : 0;
    m_unshownSince.invalidate();
    refreshPcGrid();
    refreshShownScores();
    logRefresh(waited, reading.elapsed());
}

void MonitorWindow::refreshGridsInSteps() {
    // With a full hall, reading the rows is most of a refresh: it is done on the reader's thread,
    // the PCs' messages answered meanwhile. Here the rows are only shown: the PC grid (with the
    // seat boards that follow it) in one pass of the event loop, the scores and their chart once
    // the PC grid has been drawn, and each drawing after the messages that came meanwhile, so
    // that the messages never wait for two of these pieces in a row.
    const bool testMode = m_context.mode.testMode;
    // The PC query goes first, so result.rows[0] holds the PC rows and rows from index 1 match
    // scoreQueries.
    const QList<SqlReader::Query> scoreQueries = shownScores().refreshQueries();
    const qint64 waited = m_unshownSince.isValid() ? m_unshownSince.elapsed() : 0;
    m_unshownSince.invalidate();
    QElapsedTimer reading;
    reading.start();
    // The reading counters are snapshotted so that showReadGrids can tell whether the grids were
    // read again while this read ran.
    const quint64 pcReadings = m_pcReadings;
    const quint64 scoreReadings = shownScores().readingsHere();
    m_reader->read(QList<SqlReader::Query>{SurvoraModel::refreshQuery()} + scoreQueries,
                   [=, this](const SqlReader::Result& result) {
                       showReadGrids(result, testMode, scoreQueries, pcReadings, scoreReadings);
                       logRefresh(waited, reading.elapsed());
                   });
}

void MonitorWindow::showReadGrids(const SqlReader::Result& result, bool testMode,
                                  const QList<SqlReader::Query>& scoreQueries, quint64 pcReadings,
                                  quint64 scoreReadings) {
    // One error drops the whole result, scores included.
    if (result.error) {
        ErrorLog(m_context.settings).write(kPcGridRefresh, *result.error);
        return;
    }
    // A grid read here meanwhile shows newer rows than these.
    if (m_pcReadings == pcReadings) {
        showPcRows(result.rows.first());
        gridsetup::widenToContent(shownPcGrid());
    }
    const QList<SqlRows> scoreRows = result.rows.mid(1);
    // The scores are shown only after the window has drawn the PC grid. They are dropped if the
    // mode changed or the scores were read here in the meantime.
    m_nextStep->afterChange(window(), [=, this] {
        // Scores read here meanwhile are newer than these.
        if (m_context.mode.testMode == testMode && shownScores().readingsHere() == scoreReadings) {
            showReadScores(testMode, scoreQueries, scoreRows);
            m_nextStep->afterChange(window());
        }
    });
}

ScoreViewModel& MonitorWindow::shownScores() const {
    return m_context.mode.testMode ? m_testView->scores().model()
                                   : m_trainingView->scores().model();
}

void MonitorWindow::showReadScores(bool testMode, const QList<SqlReader::Query>& queries,
                                   const QList<SqlRows>& rows) {
    if (testMode)
        m_testView->takeScoreRefresh(queries, rows);
    else
        m_trainingView->takeScoreRefresh(queries, rows);
}

void MonitorWindow::showPcRows(SqlRows rows) {
    // A column count of 0 means the model has never been filled, so the layout is applied to both
    // grids once, after the first rows.
    const bool firstFill = m_pcModel->columnCount() == 0;
    // keepingPlace restores the scroll positions after the model is reset with the moved rows.
    gridsetup::keepingPlace(shownPcGrid(), [&] { m_pcModel->showRows(std::move(rows)); });
    if (firstFill) {
        gridsetup::applyPcLayout(m_testView->pcGrid(), *m_pcModel);
        gridsetup::applyPcLayout(m_trainingView->pcGrid(), *m_pcModel);
    }
    showShownCounters();
}

void MonitorWindow::logRefresh(qint64 waited, qint64 reading) const {
    qCInfo(lcRefresh).nospace() << "grid refresh: waited " << waited << " ms, read in " << reading
                                << " ms, " << m_pcModel->rowCount() << " PC rows";
}

void MonitorWindow::showCounters(const StatusCounters& counters) {
    m_rosters = counters;
    showShownCounters();
    // A port that failed is tried again by the housekeeping that counts.
    showListening();
}

void MonitorWindow::showShownCounters() {
    // The status bar counts what the grids and the seat boards show, at the moment they show
    // it, so the three never disagree: the PCs listed and handed in from the rows shown (a
    // handed-in PC as the board draws it), the connected ones from the server as it is now.
    StatusCounters counters = m_rosters;
    counters.connected = m_server->connectedCount();
    counters.listed = m_pcModel->rowCount();
    counters.handedIn = 0;
    // For example, 30 rows with 12 seats marked handed in give a handedIn of 12.
    for (int row = 0; row < counters.listed; ++row)
        counters.handedIn += m_pcModel->rowSeat(row).handedIn ? 1 : 0;
    steadylabel::setText(m_connected, counters.connectedText());
    steadylabel::setText(m_handedIn, counters.handedInText());
    steadylabel::setText(m_missing, counters.missingText(m_context.mode.testMode));
}

void MonitorWindow::showListening() {
    const Settings& settings = m_context.settings;
    // While listening, the port shown is the one in use; otherwise it is the configured port,
    // flagged as not listening.
    const ListenStatus::Port control{m_server->isListening() ? m_server->controlPort()
                                                             : settings.controlPort,
                                     m_server->isListening()};
    const ListenStatus::Port files{m_server->isListeningForFiles() ? m_server->filesPort()
                                                                   : settings.filesPort,
                                   m_server->isListeningForFiles()};
    QString status = ListenStatus::text(control, files);
    const QString storage = StorageStatus::statusText(m_server->storage());
    // The separator is added only when there is storage text.
    if (!storage.isEmpty())
        status += QStringLiteral("　｜　") + storage;
    m_listening->setText(status);
    // The waiting text depends on the control port only and goes to the empty-grid hint of both
    // views.
    const QString waiting = ListenStatus::waiting(control);
    m_testView->setWaitingText(waiting);
    m_trainingView->setWaitingText(waiting);
}

void MonitorWindow::showNotice(const QString& text) {
    m_notice->setText(text);
    m_noticeBar->show();
}

QString MonitorWindow::notice() const {
    // A hidden bar reports no notice even though the label still holds its last text.
    return m_noticeBar->isHidden() ? QString() : m_notice->text();
}

void MonitorWindow::addPc() {
    AddPcDialog dialog(m_dialogs, this);
    dialog.exec();
    // The PC grid is read again only when the dialog was not abandoned.
    if (!dialog.abandoned())
        refreshPcGrid();
}

void MonitorWindow::openCollectionFiles() {
    if (!m_openWindow || !m_openWindow(kReceiveFiles))
        m_dialogs.information(QStringLiteral("尚未提供此功能"));
}
