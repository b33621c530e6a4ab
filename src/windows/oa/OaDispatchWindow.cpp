/*
 * Builds the dispatch console around one OaDispatchServer. The constructor creates the server, the
 * paper choice, the console commands, the host link and the dispatch, then lays out the PC tree,
 * the paper grid, the network box, the log tabs and the status bar. connectServer feeds the
 * server's signals into the tabs and the status labels. The buttons, menus and popup call straight
 * into the commands, the papers, the host link or the dispatch. The show* methods read server
 * state back into the labels after each action that can change it, and closing asks the commands
 * to confirm, remembered in m_exitConfirmed.
 */
#include "windows/oa/OaDispatchWindow.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/oa/OaConsoleCommands.h"
#include "logic/oa/OaPaperChoice.h"
#include "logic/oa/PaperKinds.h"
#include "server/HostLink.h"
#include "server/OaDispatchServer.h"
#include "widgets/ColumnFit.h"
#include "windows/oa/OaLogTabs.h"
#include "windows/pclist/ImportStuIpWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Upper bound in pixels for any paper column after it has been sized to its contents.
constexpr int kWidestPaperColumn = 360;
} // namespace

// The initialisers rely on the header's declaration order: m_server is built before m_commands,
// m_hostLink and m_dispatch, which each take a reference to it.
OaDispatchWindow::OaDispatchWindow(const AppContext& context, Dialogs& dialogs, QWidget* parent,
                                   const QHostAddress& listenAddress, bool listenAtOnce)
    : QMainWindow(parent), m_context(context), m_dialogs(dialogs),
      m_server(new OaDispatchServer(context, this)), m_papers(new OaPaperChoice(dialogs, this)),
      m_commands(new OaConsoleCommands(*m_server, dialogs, this)),
      m_hostLink(new HostLink(*m_server, dialogs, this)), m_dispatch(*m_server, dialogs) {
    setObjectName(QStringLiteral("frm_OA_Send"));
    setWindowTitle(QStringLiteral("ZRB2003CAI試卷派送系統"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Set before anything can start listening, including the listenAtOnce call at the end of the
    // constructor.
    m_server->setListenAddress(listenAddress);

    buildMenus();
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // The PC column and the paper column share the top part in a 2:5 ratio.
    topLayout->addWidget(buildPcColumn(), 2);
    topLayout->addWidget(buildPaperColumn(), 5);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    splitter->addWidget(top);
    // m_tabs must exist before connectServer runs, because that call wires the server's signals
    // into it.
    m_tabs = new OaLogTabs(this);
    splitter->addWidget(m_tabs);
    // The top part and the log tabs start at 3:2, and neither can be collapsed to nothing.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);
    buildStatusBar();
    connectServer();

    // Opening: an empty tree and empty panes, the first tab, the console's address.
    m_tabs->setCurrentIndex(0);
    // showListening and showDispatchState use m_listen and the status labels, so they can only run
    // after every build step.
    showListening();
    showDispatchState();
    resize(1120, 760);
    // Runs last, so the button and the status label it updates already exist.
    if (listenAtOnce)
        startListening();
}

OaDispatchWindow::~OaDispatchWindow() {
    // The student PC list works on the server: it goes first.
    delete m_pcList.data();
    // The host link and the commands hold references to the server, so the server is deleted after
    // them. Each explicit delete also removes the object from this window's children before Qt
    // would delete them.
    delete m_hostLink;
    delete m_commands;
    delete m_server;
}

void OaDispatchWindow::buildMenus() {
    // Each helper adds a named action and connects its trigger to the given callable. This window
    // is the context, so the connection ends with the window.
    const auto item = [this](QMenu* menu, const char* name, const QString& text, auto&& command) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    QMenu* condition = menuBar()->addMenu(QStringLiteral("學生端連線控制"));
    condition->setObjectName(QStringLiteral("mnu_LinkControl"));
    m_noCondition = item(condition, "mnu_NoCondi", QStringLiteral("無限制連線"),
                         [this] { setLinkCondition(false); });
    m_afterLogin = item(condition, "mnu_Link_afterLogin", QStringLiteral("只允許登入後連線"),
                        [this] { setLinkCondition(true); });
    // The two link-condition actions can be checked but belong to no action group, so
    // setLinkCondition keeps exactly one of them checked by hand.
    for (QAction* action : {m_noCondition, m_afterLogin})
        action->setCheckable(true);
    m_noCondition->setChecked(true);

    const auto barItem = [this](const char* name, const QString& text, auto&& command) {
        QAction* action = menuBar()->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, command);
    };
    barItem("mnu_DisconnectAll", QStringLiteral("中斷所有學生連線"),
            [this] { m_commands->disconnectAll(); });

    QMenu* folders = menuBar()->addMenu(QStringLiteral("成績收集目錄"));
    folders->setObjectName(QStringLiteral("mnu_Folders"));
    // Both grade-folder commands only show the not-provided notice.
    item(folders, "mnu_CreateFolders", QStringLiteral("建立網路會考成績收集目錄"),
         [this] { notProvided(); });
    item(folders, "mnu_LateFolders", QStringLiteral("補建稍晚連線學生成績目錄"),
         [this] { notProvided(); });

    barItem("mnu_ImportStuIP", QStringLiteral("匯入學生電腦清單"), [this] { openPcList(); });
    barItem("mnu_Exit", QStringLiteral("離開"), [this] { exitConsole(); });

    auto* kinds = addToolBar(QStringLiteral("軟體別"));
    kinds->setObjectName(QStringLiteral("Toolbar1"));
    kinds->setMovable(false);
    kinds->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A QActionGroup is exclusive by default, so at most one paper kind stays checked at a time.
    auto* group = new QActionGroup(kinds);
    int number = 1;
    for (const PaperKind& kind : PaperKind::all()) {
        QAction* button = kinds->addAction(kind.name);
        // Buttons are numbered from 1 in PaperKind::all() order: Toolbar1_1, Toolbar1_2 and so on.
        button->setObjectName(QStringLiteral("Toolbar1_%1").arg(number++));
        button->setCheckable(true);
        group->addAction(button);
        connect(button, &QAction::triggered, this,
                [this, name = kind.name] { m_papers->chooseKind(name); });
    }
}

QWidget* OaDispatchWindow::buildPcColumn() {
    auto* box = new QGroupBox(QStringLiteral("已連線的學生電腦"), this);
    box->setObjectName(QStringLiteral("fraPcs"));
    m_tree = new QTreeView(box);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    // The tree shows the server's own PC model, so it follows connects and disconnects without any
    // copying here.
    m_tree->setModel(&m_server->pcs());
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for the longest address and its check box; the paper state takes the rest.
    m_tree->header()->resizeSection(
        ConnectedPcModel::Address,
        m_tree->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 40);
    m_tree->header()->setStretchLastSection(true);
    // Right-clicks go to popupFor, which picks the row before it shows the menu.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &OaDispatchWindow::popupFor);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("mnu_Popup"));
    // Each popup entry reads its target address when it is triggered, not when the menu opened,
    // and does nothing if no row is current.
    const auto popupItem = [this](const char* name, const QString& text, auto&& command) {
        QAction* action = m_popup->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, command] {
            const QString ip = popupTarget();
            if (!ip.isEmpty())
                command(ip);
        });
    };
    popupItem("mnu_PopDisconnect", QStringLiteral("斷線"),
              [this](const QString& ip) { m_commands->disconnectPc(ip); });
    popupItem("mnu_PopComputerName", QStringLiteral("查詢電腦名稱"),
              [this](const QString& ip) { m_commands->queryComputerName(ip); });
    popupItem("mnu_PopMessage", QStringLiteral("Private Message"),
              [this](const QString& ip) { m_commands->privateMessage(ip); });

    // The caption comes from the commands and follows checkCaptionChanged, so it switches with the
    // check-all state the commands keep.
    m_checkAll = new QPushButton(m_commands->checkCaption(), box);
    m_checkAll->setObjectName(QStringLiteral("cmdCheckAll"));
    connect(m_checkAll, &QPushButton::clicked, m_commands, &OaConsoleCommands::toggleCheckAll);
    connect(m_commands, &OaConsoleCommands::checkCaptionChanged, m_checkAll, &QPushButton::setText);
    auto* dispatch = new QPushButton(QStringLiteral("立刻派送"), box);
    dispatch->setObjectName(QStringLiteral("cmdDispatch"));
    QFont bold = dispatch->font();
    bold.setBold(true);
    dispatch->setFont(bold);
    connect(dispatch, &QPushButton::clicked, this, [this] { dispatchNow(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_checkAll);
    buttons->addWidget(dispatch);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    return box;
}

QWidget* OaDispatchWindow::buildPaperColumn() {
    auto* column = new QWidget(this);
    auto* box =
        new QGroupBox(QStringLiteral("試卷（請先選擇軟體別，再勾選一份要派送的試卷）"), column);
    box->setObjectName(QStringLiteral("fraPapers"));
    m_grid = new QTableView(box);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    // The grid shows the paper choice's model. Cell clicks and header clicks are forwarded to
    // OaPaperChoice rather than handled by the view.
    m_grid->setModel(m_papers->model());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    // Sorting is done by m_papers through sectionClicked. The view only shows the indicator, which
    // fitPaperColumns sets again after each change.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    ColumnFit::install(m_grid);
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { m_papers->clickCell(index.row(), index.column()); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, m_papers,
            &OaPaperChoice::sortBy);
    // Every change to the paper list resizes the columns and restores the sort indicator.
    connect(m_papers, &OaPaperChoice::changed, this, &OaDispatchWindow::fitPaperColumns);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_grid);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 1);
    // The network box sits under the paper grid in the same column.
    layout->addWidget(buildNetworkBox());
    return column;
}

QWidget* OaDispatchWindow::buildNetworkBox() {
    auto* box = new QGroupBox(QStringLiteral("網路連線"), this);
    box->setObjectName(QStringLiteral("fraNetwork"));
    m_listen = new QPushButton(QStringLiteral("網路監控啟動"), box);
    m_listen->setObjectName(QStringLiteral("cmdListen"));
    connect(m_listen, &QPushButton::clicked, this, &OaDispatchWindow::startListening);

    m_host = new QLineEdit(box);
    m_host->setObjectName(QStringLiteral("txtHost"));
    m_host->setPlaceholderText(QStringLiteral("host 的 IP 位址"));
    m_host->setMinimumWidth(
        m_host->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 24);
    m_port = new QLineEdit(HostLink::defaultPort(), box);
    m_port->setObjectName(QStringLiteral("txtPort"));
    m_port->setMaximumWidth(m_port->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    auto* connectHost = new QPushButton(QStringLiteral("與host連線"), box);
    connectHost->setObjectName(QStringLiteral("cmdConnectHost"));
    // Both fields are read when the button is pressed and passed to connectTo as text.
    connect(connectHost, &QPushButton::clicked, this,
            [this] { m_hostLink->connectTo(m_host->text(), m_port->text()); });
    auto* states = new QPushButton(QStringLiteral("顯示 Winsock 狀態"), box);
    states->setObjectName(QStringLiteral("cmdWinsockState"));
    connect(states, &QPushButton::clicked, this, &OaDispatchWindow::showSocketStates);

    auto* layout = new QHBoxLayout(box);
    layout->addWidget(m_listen);
    layout->addSpacing(16);
    layout->addWidget(new QLabel(QStringLiteral("host："), box));
    layout->addWidget(m_host);
    // The port of the host to connect to, not the one this console listens on.
    layout->addWidget(new QLabel(QStringLiteral("host 的連接埠："), box));
    layout->addWidget(m_port);
    layout->addWidget(connectHost);
    layout->addStretch();
    layout->addWidget(states);
    return box;
}

void OaDispatchWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    m_listenState = new QLabel(bar);
    m_listenState->setObjectName(QStringLiteral("Panel1"));
    m_dispatchState = new QLabel(bar);
    m_dispatchState->setObjectName(QStringLiteral("Panel2"));
    m_connected = new QLabel(QStringLiteral("已連線人數：0人"), bar);
    m_connected->setObjectName(QStringLiteral("Panel3"));
    // The address is read once, when the window is built.
    m_address = new QLabel(QStringLiteral("教師電腦 IP 位址：") + SocketElements::localIpv4(), bar);
    m_address->setObjectName(QStringLiteral("Panel4"));
    // The two state labels share the stretching left side. The count and the address are permanent
    // widgets on the right, which temporary status messages do not cover.
    bar->addWidget(m_listenState, 1);
    bar->addWidget(m_dispatchState, 1);
    bar->addPermanentWidget(m_connected);
    bar->addPermanentWidget(m_address);
}

void OaDispatchWindow::connectServer() {
    connect(m_server, &OaDispatchServer::logged, m_tabs, &OaLogTabs::showLine);
    connect(m_server, &OaDispatchServer::noticeReceived, m_tabs, &OaLogTabs::showNotice);
    connect(m_server, &OaDispatchServer::computerNameReported, m_tabs, &OaLogTabs::addComputerName);
    // For example, a count of 3 shows 已連線人數：3人.
    connect(m_server, &OaDispatchServer::connectedCountChanged, this, [this](int count) {
        m_connected->setText(QStringLiteral("已連線人數：%1人").arg(count));
    });
    // Each confirmation recounts the sent and confirmed PCs in the status bar.
    connect(m_server, &OaDispatchServer::paperConfirmed, this,
            &OaDispatchWindow::showDispatchState);
}

bool OaDispatchWindow::startListening() {
    // The button and the status label are updated whether or not listening started, and the
    // commands' result is passed back.
    const bool listening = m_commands->startListening();
    showListening();
    return listening;
}

std::optional<PaperDispatch::Result> OaDispatchWindow::dispatchNow() {
    const std::optional<PaperDispatch::Result> result = m_dispatch.run();
    // Papers are reloaded only when the run produced a result, but the dispatch state is redrawn
    // either way.
    if (result)
        m_papers->refresh();
    showDispatchState();
    return result;
}

LogPane* OaDispatchWindow::pane(OaPane pane) const {
    return m_tabs->pane(pane);
}

ImportStuIpWindow* OaDispatchWindow::pcListWindow() const {
    return m_pcList.data();
}

void OaDispatchWindow::openPcList() {
    // m_pcList is a QPointer and the list deletes itself on close, so after a close it reads null
    // and a new list is made.
    if (!m_pcList) {
        // The list gets this window as its parent and works on the server, so the destructor
        // deletes it before the server.
        m_pcList = new ImportStuIpWindow(*m_server, m_dialogs, m_context.settings.driveDir(), this);
        m_pcList->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_pcList->show();
    m_pcList->raise();
    m_pcList->activateWindow();
}

void OaDispatchWindow::closeEvent(QCloseEvent* event) {
    // m_exitConfirmed lets a close that exitConsole has already confirmed go through without
    // asking again. Once set, it stays set.
    if (m_exitConfirmed || m_commands->confirmExit()) {
        m_exitConfirmed = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void OaDispatchWindow::exitConsole() {
    if (!m_commands->confirmExit())
        return;
    // Set before closing, so closeEvent does not ask a second time.
    m_exitConfirmed = true;
    // Inside the main frame the window sits in a sub-window, which is what has to close.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

// Example: 3 confirmed and 2 sent show 試卷：已確認 3 台，等待確認 2 台. When both are zero, the panel is
// blank.
void OaDispatchWindow::showDispatchState() {
    const ConnectedPcModel& pcs = m_server->pcs();
    const int sent = pcs.sentCount();
    const int confirmed = pcs.confirmedCount();
    m_dispatchState->setText(
        sent + confirmed == 0
            ? QString()
            : QStringLiteral("試卷：已確認 %1 台，等待確認 %2 台").arg(confirmed).arg(sent));
}

void OaDispatchWindow::showListening() {
    const bool listening = m_server->isListening();
    // The start button is disabled while the server listens, so it cannot start listening a second
    // time.
    m_listen->setEnabled(!listening);
    m_listenState->setText(listening
                               ? QStringLiteral("網路監控中（連接埠 %1）").arg(m_server->port())
                               : QStringLiteral("網路監控尚未啟動"));
}

void OaDispatchWindow::showSocketStates() {
    m_tabs->showSocketStates(m_commands->socketStates());
}

void OaDispatchWindow::fitPaperColumns() {
    const DispatchPaperModel* model = m_papers->model();
    // A negative rowIdColumn means the model has no such column to hide.
    if (model->rowIdColumn() >= 0)
        m_grid->hideColumn(model->rowIdColumn());
    // Example: a column that measures 500 pixels is cut to 360, while one of 120 stays at 120.
    m_grid->resizeColumnsToContents();
    for (int column = 0; column < model->columnCount(); ++column)
        m_grid->setColumnWidth(column, std::min(m_grid->columnWidth(column), kWidestPaperColumn));
    ColumnFit::fit(m_grid);
    // The indicator is set from the paper choice's field and direction, because the view does no
    // sorting of its own.
    const int sorted = model->fieldIndex(m_papers->sortField());
    m_grid->horizontalHeader()->setSortIndicator(
        sorted, m_papers->isDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void OaDispatchWindow::popupFor(const QPoint& position) {
    // No menu opens while no PC is connected.
    if (m_server->pcs().isEmpty())
        return;
    const QModelIndex index = m_tree->indexAt(position);
    // A right-click on a row makes that row current. On empty space the current row is kept, and
    // if there is none, no menu opens.
    if (index.isValid())
        m_tree->setCurrentIndex(index);
    if (popupTarget().isEmpty())
        return;
    // For a tree view the requested position is in viewport coordinates, so the viewport does the
    // mapping.
    m_popup->popup(m_tree->viewport()->mapToGlobal(position));
}

QString OaDispatchWindow::popupTarget() const {
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return QString();
    // The address column is read whichever column was clicked, taken from the server's model that
    // the tree shows.
    return m_server->pcs().index(current.row(), ConnectedPcModel::Address).data().toString();
}

void OaDispatchWindow::setLinkCondition(bool on) {
    // The server holds the condition, and the two actions only mirror it, one checked and the
    // other not.
    m_server->setLinkCondition(on);
    m_noCondition->setChecked(!on);
    m_afterLogin->setChecked(on);
}

void OaDispatchWindow::notProvided() {
    // Both grade-folder menu items use this.
    m_dialogs.information(QStringLiteral("尚未提供此功能"));
}
