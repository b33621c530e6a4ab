#pragma once

#include <QHostAddress>
#include <QMainWindow>

class AppContext;
class ChangeThrottle;
class ControlServer;
class Dialogs;
class QLabel;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolBar;
class SurvoraModel;
struct StatusCounters;

// The monitoring console `frm_Keyin_Send`. Opening it empties the student PC table and starts
// the server; the student PC grid and the counters follow the server live. The frame is laid out
// for the full views: a toolbar row, the views in a stack (test view `XTab1` now), grids in
// splitters, and the status bar with the console's address and the counters.
class MonitorWindow : public QMainWindow {
    Q_OBJECT
public:
    MonitorWindow(AppContext& context, Dialogs& dialogs, QWidget* parent = nullptr,
                  const QHostAddress& listenAddress = QHostAddress::Any);
    ~MonitorWindow() override;

    ControlServer& server() { return *m_server; }
    // Re-queries the student PC grid now (changes otherwise arrive at most 4 times a second).
    void refreshPcGrid();

private:
    void buildToolbar();
    void buildTestView();
    void buildStatusBar();
    void showCounters(const StatusCounters& counters);

    AppContext& m_context;
    ControlServer* m_server = nullptr;
    ChangeThrottle* m_refreshThrottle = nullptr;
    SurvoraModel* m_pcModel = nullptr;

    QToolBar* m_toolbar = nullptr;
    QStackedWidget* m_views = nullptr;
    QTabWidget* m_testTabs = nullptr;
    QSplitter* m_testSplitter = nullptr;
    QTableView* m_pcGrid = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_connected = nullptr;
    QLabel* m_handedIn = nullptr;
    QLabel* m_missing = nullptr;
};
