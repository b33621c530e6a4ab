/*
 * Hosts the monitoring console: a control server, a throttle that limits grid refreshes, and a
 * model over the student PC table. The constructor builds the toolbar, the stacked test view with
 * its PC grid, and the status bar. It then wires the signals, starts the server and fills the grid
 * and counters once. pcTableChanged reaches refreshPcGrid only through the throttle, while
 * countersChanged updates the labels directly. The destructor deletes the server and clears the
 * model so that both release their queries.
 */
#include "MonitorWindow.h"

#include "ChangeThrottle.h"
#include "ControlServer.h"
#include "shell/AppContext.h"
#include "SocketElements.h"
#include "StatusCounters.h"
#include "SurvoraModel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTabWidget>
#include <QToolBar>

namespace {
// Grids follow the table at most this often, however many messages arrive.
constexpr int kRefreshMs = 250;
} // namespace

MonitorWindow::MonitorWindow(AppContext& context, Dialogs& dialogs, QWidget* parent,
                             const QHostAddress& listenAddress)
    : QMainWindow(parent), m_context(context), m_server(new ControlServer(context, dialogs, this)),
      m_refreshThrottle(new ChangeThrottle(kRefreshMs, this)), m_pcModel(new SurvoraModel(this)) {
    setObjectName(QStringLiteral("frm_Keyin_Send"));
    setWindowTitle(QStringLiteral("網路監控"));
    // Closing the window destroys it, so the destructor runs and deletes the server.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 640);

    buildToolbar();
    buildTestView();
    buildStatusBar();

    // Every change pings the throttle; a burst of messages yields at most one grid re-query per
    // 250 ms.
    connect(m_server, &ControlServer::pcTableChanged, m_refreshThrottle, &ChangeThrottle::notify);
    connect(m_refreshThrottle, &ChangeThrottle::triggered, this, &MonitorWindow::refreshPcGrid);
    connect(m_server, &ControlServer::countersChanged, this, &MonitorWindow::showCounters);

    // Signals are wired before start() so changes emitted while starting reach the grid and
    // labels; the two calls after it fill them once either way.
    m_server->setListenAddress(listenAddress);
    m_server->start();
    refreshPcGrid();
    showCounters(m_server->counters());
}

MonitorWindow::~MonitorWindow() {
    // The server's statements and the grid's query must go before the shared connection does.
    delete m_server;
    m_pcModel->clear();
}

void MonitorWindow::buildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("監控工具列"));
    m_toolbar->setObjectName(QStringLiteral("tbrMonitor"));
    m_toolbar->setMovable(false);
    QAction* refresh = m_toolbar->addAction(QStringLiteral("重新整理清單"));
    refresh->setObjectName(QStringLiteral("actRefreshList"));
    connect(refresh, &QAction::triggered, this, &MonitorWindow::refreshPcGrid);
}

void MonitorWindow::buildTestView() {
    m_views = new QStackedWidget(this);
    m_views->setObjectName(QStringLiteral("stkViews"));
    setCentralWidget(m_views);

    m_testTabs = new QTabWidget(m_views);
    m_testTabs->setObjectName(QStringLiteral("XTab1"));
    m_views->addWidget(m_testTabs);

    // The score grid of the test view goes below the PC grid in this splitter.
    m_testSplitter = new QSplitter(Qt::Vertical, m_testTabs);
    m_testSplitter->setObjectName(QStringLiteral("splTestView"));
    m_testTabs->addTab(m_testSplitter, QStringLiteral("學生電腦監控"));

    m_pcGrid = new QTableView(m_testSplitter);
    m_pcGrid->setObjectName(QStringLiteral("TDBGrid1"));
    m_pcGrid->setModel(m_pcModel);
    // Rows are selected whole and cells are never editable, since the grid only mirrors the table.
    m_pcGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pcGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pcGrid->setAlternatingRowColors(true);
    m_pcGrid->verticalHeader()->setDefaultSectionSize(24);
    m_pcGrid->horizontalHeader()->setStretchLastSection(true);
    m_testSplitter->addWidget(m_pcGrid);
}

void MonitorWindow::buildStatusBar() {
    // The address label gets stretch factor 1 and fills the left, while the counters, added as
    // permanent widgets, stay at the right edge.
    m_address = new QLabel(QStringLiteral("IP：") + SocketElements::localIpv4(), this);
    m_address->setObjectName(QStringLiteral("lblAddress"));
    statusBar()->addWidget(m_address, 1);
    m_connected = new QLabel(this);
    m_connected->setObjectName(QStringLiteral("lblConnected"));
    m_handedIn = new QLabel(this);
    m_handedIn->setObjectName(QStringLiteral("lblHandedIn"));
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("lblMissing"));
    for (QLabel* counter : {m_connected, m_handedIn, m_missing}) {
        // Each counter keeps at least 120 px, so text of changing length does not shift its
        // neighbours.
        counter->setMinimumWidth(120);
        statusBar()->addPermanentWidget(counter);
    }
}

void MonitorWindow::refreshPcGrid() {
    // A column count of 0 means no query has been set yet, so widths are applied only on the first
    // fill and later refreshes keep widths the user dragged.
    const bool firstFill = m_pcModel->columnCount() == 0;
    m_pcModel->refresh();
    if (firstFill) {
        const QSqlRecord fields = m_pcModel->record();
        for (int column = 0; column < fields.count(); ++column)
            m_pcGrid->setColumnWidth(column, SurvoraModel::columnWidth(fields.fieldName(column)));
    }
}

void MonitorWindow::showCounters(const StatusCounters& counters) {
    m_connected->setText(counters.connectedText());
    m_handedIn->setText(counters.handedInText());
    // testMode is read on every update, so a mode change shows with the next counters signal.
    m_missing->setText(counters.missingText(m_context.testMode));
}
