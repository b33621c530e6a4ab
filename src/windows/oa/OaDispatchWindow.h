#pragma once

#include "logic/oa/PaperDispatch.h"
#include "server/OaLogLines.h"

#include <QHostAddress>
#include <QMainWindow>
#include <QPointer>

#include <optional>

class AppContext;
class Dialogs;
class HostLink;
class ImportStuIpWindow;
class LogPane;
class OaLogTabs;
class OaConsoleCommands;
class OaDispatchServer;
class OaPaperChoice;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTreeView;

// frm_OA_Send ("ZRB2003CAI試卷派送系統"): the office-test dispatch console. The tree of connected
// PCs with their check boxes and paper states, the papers of one kind, the dispatch, the network
// commands, the five log panes, the students' messages, the socket states and computer names,
// and the status bar. Everything it does is the server's and the commands'; it shows their
// state.
class OaDispatchWindow : public QMainWindow {
    Q_OBJECT
public:
    // `listenAtOnce`: start listening as if "網路監控啟動" had been pressed.
    OaDispatchWindow(const AppContext& context, Dialogs& dialogs, QWidget* parent = nullptr,
                     const QHostAddress& listenAddress = QHostAddress::Any,
                     bool listenAtOnce = false);
    ~OaDispatchWindow() override;

    OaDispatchServer& server() { return *m_server; }
    OaPaperChoice& papers() { return *m_papers; }
    OaConsoleCommands& commands() { return *m_commands; }
    LogPane* pane(OaPane pane) const;
    // The student PC list, while it is open.
    ImportStuIpWindow* pcListWindow() const;

    // "網路監控啟動".
    bool startListening();
    // "立刻派送".
    std::optional<PaperDispatch::Result> dispatchNow();
    // "匯入學生電腦清單": opens the student PC list, or raises it.
    void openPcList();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QWidget* buildPcColumn();
    QWidget* buildPaperColumn();
    QWidget* buildNetworkBox();
    void buildStatusBar();
    void connectServer();
    void showDispatchState();
    void showListening();
    void showSocketStates();
    void fitPaperColumns();
    void popupFor(const QPoint& position);
    QString popupTarget() const;
    void setLinkCondition(bool on);
    void notProvided();
    void exitConsole();

    const AppContext& m_context;
    Dialogs& m_dialogs;
    OaDispatchServer* m_server = nullptr;
    OaPaperChoice* m_papers = nullptr;
    OaConsoleCommands* m_commands = nullptr;
    HostLink* m_hostLink = nullptr;
    PaperDispatch m_dispatch;
    QPointer<ImportStuIpWindow> m_pcList;
    bool m_exitConfirmed = false;

    QAction* m_noCondition = nullptr;
    QAction* m_afterLogin = nullptr;
    QTreeView* m_tree = nullptr;
    QMenu* m_popup = nullptr;
    QPushButton* m_checkAll = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_listen = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    OaLogTabs* m_tabs = nullptr;
    QLabel* m_listenState = nullptr;
    QLabel* m_dispatchState = nullptr;
    QLabel* m_connected = nullptr;
    QLabel* m_address = nullptr;
};
