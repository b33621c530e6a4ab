/*
 * Builds the program's main frame: a workspace that paints the background picture behind child
 * windows, an easy and an advanced menu of which only one is visible at a time, a checkable pair
 * that switches between them, and help and exit entries. Menu items run MenuCommands, and the
 * registry's `open` callback is routed to openWindow, which raises a child already open under the
 * same name, runs a dialog modally, or adds a maximised child window. The start-up work runs once,
 * deferred by a zero timer after the first activation or show: the screen check, then the
 * background, then an optional start-up window, ending in `initialised` or `startupFailed`.
 * Closing the frame goes through MenuCommands::confirmExit.
 */
#include "windows/shell/MainWindow.h"

#include "core/AppContext.h"
#include "core/ExitCode.h"
#include "logic/shell/ScreenCheck.h"
#include "logic/shell/WindowRegistry.h"
#include "windows/shell/MdiBackgroundArea.h"

#include "core/Dialogs.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
// The registry name a child window was opened under.
constexpr const char* kWindowNameProperty = "workWindowName";

// Gives the menu and the action that shows it in its bar or parent menu the same object name, so
// either can be looked up by that name.
void nameMenu(QMenu* menu, const char* name) {
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
}
} // namespace

MainWindow::MainWindow(AppContext& context, WindowRegistry& registry, Dialogs& dialogs,
                       QWidget* parent)
    : QMainWindow(parent), m_registry(registry), m_dialogs(dialogs),
      m_commands(context, registry, dialogs), m_backgroundPath(defaultBackgroundPath()) {
    setObjectName(QStringLiteral("frm_MDI"));
    setWindowTitle(caption());
    m_workspace = new MdiBackgroundArea(this);
    m_workspace->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_workspace);
    // Default source of the screen check: the primary screen's size, or an empty QSize when there
    // is no screen; setScreenSizeSource can replace it or clear it to skip the check.
    m_screenSize = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize();
    };
    // Must come before setEasyMode, which dereferences the mode actions and the two menus created
    // here.
    buildMenus();
    // Advanced mode first: it offers every command, and the teacher can switch to easy mode.
    setEasyMode(false);
    // The registry may outlive this frame; a closed frame opens nothing.
    m_registry.open = [frame = QPointer<MainWindow>(this)](const QString& name) {
        // The QPointer turns null once the frame is destroyed, so a later call through the
        // registry does nothing.
        if (frame)
            frame->openWindow(name);
    };
}

MainWindow::~MainWindow() = default;

QString MainWindow::caption() {
    return QStringLiteral("QMX 網路成績收集＼試題派送＼網路監控系統");
}

QString MainWindow::defaultBackgroundPath() {
    return backgroundPathIn(QCoreApplication::applicationDirPath());
}

// Example: for programDir /opt/app/bin this tries /opt/app/bin/bmp/IntBG_MAX.jpg and the cleaned
// path of the shared folder one level up. The file beside the program wins whenever it exists, and
// also when neither exists, so a missing picture is reported against that path.
QString MainWindow::backgroundPathIn(const QString& programDir) {
    const QDir dir(programDir);
    const QString besideProgram = dir.filePath(QStringLiteral("bmp/IntBG_MAX.jpg"));
    const QString installed = QDir::cleanPath(
        dir.filePath(QStringLiteral("../" SCORE_MONITOR_SHARE_DIR "/bmp/IntBG_MAX.jpg")));
    return !QFileInfo::exists(besideProgram) && QFileInfo::exists(installed) ? installed
                                                                             : besideProgram;
}

QString MainWindow::notProvidedMessage() {
    return QStringLiteral("尚未提供此功能");
}

// The easy menu repeats commands of the advanced menu; the repeated items carry their own object
// names so no two actions share one.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();

    m_easyMenu = bar->addMenu(QStringLiteral("簡易模式"));
    nameMenu(m_easyMenu, "mnu_Falow");
    addItem(m_easyMenu, "mnu_CEN", QStringLiteral("輸入類"),
            [this] { m_commands.typingMonitor(); });
    QMenu* zrb = addSubmenu(m_easyMenu, "mnu_ZRBs", QStringLiteral("ZRBCAI"));
    addItem(zrb, "mnu_OATrainScore_Collection2", QStringLiteral("練習成績收錄"),
            [this] { m_commands.oaCollection(false); });
    addItem(zrb, "mnu_OATestScore_Collection2", QStringLiteral("網路小考成績收錄"),
            [this] { m_commands.oaCollection(true); });

    m_advancedMenu = bar->addMenu(QStringLiteral("進階模式"));
    nameMenu(m_advancedMenu, "mnu_FunctionWork");
    addItem(m_advancedMenu, "mnu_OA_GRP", QStringLiteral("ZRB2003CAI組題系統"),
            [this] { m_commands.oaComposition(); });
    QMenu* dispatch = addSubmenu(m_advancedMenu, "mnu_top", QStringLiteral("試卷派送"));
    addItem(dispatch, "mnu_Keyin", QStringLiteral("中文輸入試卷派送"),
            [this] { m_commands.typingMonitor(); });
    addItem(dispatch, "mnu_OACAI", QStringLiteral("ZRB2003CAI試卷派送"),
            [this] { m_commands.oaDispatch(); });
    QMenu* collection =
        addSubmenu(m_advancedMenu, "mnu_ScoreCollection", QStringLiteral("網路成績收錄"));
    QMenu* typing =
        addSubmenu(collection, "mnu_CEN_ScoreCollection", QStringLiteral("輸入類成績收錄"));
    addItem(typing, "mnu_KeyinTrainScore_Collection", QStringLiteral("練習成績收錄"),
            [this] { m_commands.typingCollection(false); });
    addItem(typing, "mnu_KeyintTestScore_Collection", QStringLiteral("測驗成績收錄"),
            [this] { m_commands.typingCollection(true); });
    QMenu* office =
        addSubmenu(collection, "mnu_ZRBCAI_ScoreCollection", QStringLiteral("ZRB2003CAI成績收錄"));
    addItem(office, "mnu_OATrainScore_Collection", QStringLiteral("練習成績收錄"),
            [this] { m_commands.oaCollection(false); });
    addItem(office, "mnu_OATestScore_Collection", QStringLiteral("網路小考成績收錄"),
            [this] { m_commands.oaCollection(true); });
    QMenu* classes = addSubmenu(m_advancedMenu, "mnu_classItem", QStringLiteral("班級＼場次建立"));
    addItem(classes, "mnu_CreateClass", QStringLiteral("開新班級"),
            [this] { m_commands.createClass(); });
    addItem(classes, "mnu_CreateTestNum", QStringLiteral("開新場次"),
            [this] { m_commands.createSession(); });
    addItem(m_advancedMenu, "mnu_Update", QStringLiteral("試題/檔案更新"), nullptr);

    QMenu* mode = bar->addMenu(QStringLiteral("作業模式選擇"));
    nameMenu(mode, "mnu_ModeSeledt");
    // A QActionGroup is exclusive by default, so checking one mode unchecks the other.
    auto* modes = new QActionGroup(mode);
    m_easyMode =
        addItem(mode, "mnu_EasyMode", QStringLiteral("簡易模式"), [this] { setEasyMode(true); });
    m_advancedMode =
        addItem(mode, "mnu_HardMode", QStringLiteral("進階模式"), [this] { setEasyMode(false); });
    for (QAction* action : {m_easyMode, m_advancedMode}) {
        action->setCheckable(true);
        modes->addAction(action);
    }

    QMenu* help = bar->addMenu(QStringLiteral("說明"));
    nameMenu(help, "mnu_Help");
    addItem(help, "mnu_About", MenuCommands::aboutTitle(), [this] { m_commands.about(); });

    // Exit sits directly on the bar and calls close(), so it passes through closeEvent and its
    // exit question like any other close.
    QAction* exit = bar->addAction(QStringLiteral("離開"));
    exit->setObjectName(QStringLiteral("mnu_Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

QMenu* MainWindow::addSubmenu(QMenu* parent, const char* name, const QString& title) {
    QMenu* menu = parent->addMenu(title);
    nameMenu(menu, name);
    return menu;
}

QAction* MainWindow::addItem(QMenu* menu, const char* name, const QString& text,
                             std::function<void()> command) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    // A null command leaves the item unconnected; choosing it then does nothing.
    if (command)
        connect(action, &QAction::triggered, this, std::move(command));
    return action;
}

// Both checks are set here, not left to the group, because the constructor calls this directly
// before any action is triggered. Hiding a menu's action removes that menu from the bar.
void MainWindow::setEasyMode(bool easy) {
    m_easyMode->setChecked(easy);
    m_advancedMode->setChecked(!easy);
    m_easyMenu->menuAction()->setVisible(easy);
    m_advancedMenu->menuAction()->setVisible(!easy);
}

// The check state is kept in step with the visible menu by setEasyMode, so it tells which mode is
// shown.
bool MainWindow::isEasyMode() const {
    return m_easyMode->isChecked();
}

void MainWindow::setBackgroundPath(const QString& path) {
    m_backgroundPath = path;
}

void MainWindow::setScreenSizeSource(std::function<QSize()> source) {
    m_screenSize = std::move(source);
}

void MainWindow::setStartupWindow(const QString& name) {
    m_startupWindow = name;
}

// Order of cases: an unknown name gets the not-provided message; a child already open under the
// name is restored and raised; otherwise the registry's factory runs. A null from the factory
// opens nothing, leaving any message to the factory itself.
void MainWindow::openWindow(const QString& name) {
    if (!m_registry.contains(name)) {
        m_dialogs.information(notProvidedMessage());
        return;
    }
    // showNormal is needed to undo a minimise; show alone would leave the child minimised.
    if (QMdiSubWindow* open = openChild(name)) {
        if (open->isMinimized())
            open->showNormal();
        else
            open->show();
        m_workspace->setActiveSubWindow(open);
        open->raise();
        return;
    }
    QWidget* window = m_registry.create(name, this);
    if (!window)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        // The dialog may delete itself on close; the guard keeps the delete safe.
        QPointer<QDialog> guard(dialog);
        dialog->exec();
        // Deleting through the guard is a no-op when the dialog already deleted itself during
        // exec, and deletes it otherwise.
        delete guard.data();
        return;
    }
    QMdiSubWindow* child = m_workspace->addSubWindow(window);
    // The name property is what openChild matches on, so a second request for the same name raises
    // this child.
    child->setProperty(kWindowNameProperty, name);
    // Closing the child deletes it, which drops it from subWindowList, so the next request creates
    // a fresh window.
    child->setAttribute(Qt::WA_DeleteOnClose);
    // A work window's grids need the room: it fills the frame.
    child->showMaximized();
    m_workspace->setActiveSubWindow(child);
}

bool MainWindow::openAsMenu(const QString& name) {
    return m_commands.openByName(name);
}

void MainWindow::showFillingScreen() {
    // Without a window manager (a bare X server) a maximised window keeps Qt's default of two
    // thirds of the screen; the working area is given first.
    if (const QScreen* shown = screen())
        setGeometry(shown->availableGeometry());
    showMaximized();
}

// Scans the workspace's children and returns the first whose stored name equals `name`, or null
// when none does.
QMdiSubWindow* MainWindow::openChild(const QString& name) const {
    const QList<QMdiSubWindow*> children = m_workspace->subWindowList();
    for (QMdiSubWindow* child : children) {
        if (child->property(kWindowNameProperty).toString() == name)
            return child;
    }
    return nullptr;
}

// Each activation before start-up is done schedules initialiseOnce; extra scheduled calls return
// at its guard. The zero timer runs it after the current event has been handled.
bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !m_initialised)
        QTimer::singleShot(0, this, &MainWindow::initialiseOnce);
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Some platforms (the virtual ones used for tests) never activate a window.
    if (!m_initialised)
        QTimer::singleShot(0, this, &MainWindow::initialiseOnce);
}

// The flag is set before any work, so activations caused by the warning or a start-up window do
// not run start-up again, and a failed start-up is not retried.
void MainWindow::initialiseOnce() {
    if (m_initialised)
        return;
    m_initialised = true;
    // A null size source skips the check. On failure the background is not loaded and no start-up
    // window opens.
    if (m_screenSize && !ScreenCheck::passes(m_screenSize())) {
        m_dialogs.message(ScreenCheck::message(), ScreenCheck::title(), Dialogs::Icon::Warning);
        emit startupFailed(ExitCode::StartupFailed);
        return;
    }
    loadBackground();
    // openByName returns false for a name it does not open, and start-up then goes on to
    // `initialised`; only a window that opened but was refused ends start-up with the refusal
    // code.
    if (!m_startupWindow.isEmpty() && m_commands.openByName(m_startupWindow) &&
        m_commands.openRefused()) {
        emit startupFailed(ExitCode::Refused);
        return;
    }
    emit initialised();
}

// A missing or unreadable picture leaves the workspace's plain background and warns the teacher,
// without stopping start-up.
void MainWindow::loadBackground() {
    if (!m_workspace->setBackgroundFile(m_backgroundPath))
        m_dialogs.warning(QStringLiteral("找不到系統底圖"));
}

// The frame closes only when the exit question is confirmed; otherwise the close is ignored and
// the frame stays.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_commands.confirmExit())
        event->accept();
    else
        event->ignore();
}
