#pragma once

#include "logic/shell/MenuCommands.h"

#include <QMainWindow>
#include <QSize>

#include <functional>

class AppContext;
class Dialogs;
class MdiBackgroundArea;
class QAction;
class QMdiSubWindow;
class QMenu;
class WindowRegistry;

// `frm_MDI`: the frame every work window opens in. It carries the main menu in an easy and an
// advanced form, opens the registered work windows by name, checks the screen and shows the
// background picture when it first becomes active, and ends the program only after the exit
// question.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppContext& context, WindowRegistry& registry, Dialogs& dialogs,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    static QString caption();
    // backgroundPathIn() for this program's folder.
    static QString defaultBackgroundPath();
    // bmp/IntBG_MAX.jpg in `programDir` (the build tree), else in the installed program's
    // shared folder (<prefix>/share/score-monitor beside <prefix>/bin) when it is there.
    static QString backgroundPathIn(const QString& programDir);
    static QString notProvidedMessage();

    // Easy mode shows only the easy menu, advanced mode only the advanced one.
    void setEasyMode(bool easy);
    bool isEasyMode() const;

    void setBackgroundPath(const QString& path);
    // Where the screen check reads the screen's size (the primary screen by default). An empty
    // function skips the check, for virtual displays that have no real size.
    void setScreenSizeSource(std::function<QSize()> source);
    // A window from CommandLine::openableWindows() to open once the frame has started.
    void setStartupWindow(const QString& name);
    bool isInitialised() const { return m_initialised; }

    // Shows the frame maximised, over the screen's whole working area even where no window
    // manager maximises it.
    void showFillingScreen();

    // Shows the registered window `name`: a dialog modally, anything else as a child window
    // maximised in the frame; a child already open is raised instead. This is the registry's
    // `open`.
    void openWindow(const QString& name);
    // Opens one of CommandLine::openableWindows() as its menu item would (working values set
    // first), as --open NAME does; false for another name.
    bool openAsMenu(const QString& name);

    MdiBackgroundArea* workspace() const { return m_workspace; }

signals:
    // Start-up cannot go on (the screen is too small); the program should end with this code.
    void startupFailed(int exitCode);
    // The first activation's work is done and the frame is ready for commands.
    void initialised();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QMenu* addSubmenu(QMenu* parent, const char* name, const QString& title);
    QAction* addItem(QMenu* menu, const char* name, const QString& text,
                     std::function<void()> command);
    void initialiseOnce();
    void loadBackground();
    QMdiSubWindow* openChild(const QString& name) const;

    WindowRegistry& m_registry;
    Dialogs& m_dialogs;
    MenuCommands m_commands;
    MdiBackgroundArea* m_workspace = nullptr;
    QMenu* m_easyMenu = nullptr;
    QMenu* m_advancedMenu = nullptr;
    QAction* m_easyMode = nullptr;
    QAction* m_advancedMode = nullptr;
    QString m_backgroundPath;
    QString m_startupWindow;
    std::function<QSize()> m_screenSize;
    bool m_initialised = false;
};
