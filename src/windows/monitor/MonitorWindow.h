#pragma once

#include "store/SqlReader.h"

#include "logic/monitor/RefreshRates.h"
#include "server/ServerOwner.h"
#include "server/StatusCounters.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>
#include <memory>

class AppContext;
class ControlServer;
class ControlServerHub;
class DispatchCommand;
class Dialogs;
class QAction;
class QLabel;
class QStackedWidget;
class QTableView;
class QtDispatchFileChooser;
class RefreshPacer;
class ScoreViewModel;
class SendProcessPresenter;
class ServerConnections;
class StepAfterDrawing;
class StudentListWindows;
class SurvoraModel;
class TeacherCommands;
class TestView;
class TrainingView;
struct StatusCounters;

// The monitoring console `frm_Keyin_Send`. Opening it runs the shared control server (started,
// which empties the student PC table, or taken over from the collection window), in typing work.
// When the collection window takes the server over, this window closes. The collection-mode menu
// switches between the test view and the training view (the window starts in test mode); each view
// has its command bar, the student PC grid and the collected scores. The grids follow the server at
// most once per refresh period, however many messages arrive; the status bar shows the console's
// address, whether it listens on its ports and the counters. A notice bar over the views tells the
// teacher of events that need no answer.
class MonitorWindow : public QMainWindow, public ServerOwner {
    Q_OBJECT
public:
    // Opens another work window by its registry name; false when there is none of that name.
    using WindowOpener = std::function<bool(const QString& name)>;

    MonitorWindow(AppContext& context, Dialogs& dialogs, ControlServerHub& hub,
                  QWidget* parent = nullptr, WindowOpener openWindow = {});
    ~MonitorWindow() override;

    ControlServer& server() { return *m_server; }
    TeacherCommands& commands() { return *m_commands; }
    DispatchCommand& dispatch() { return *m_dispatch; }
    TestView& testView() { return *m_testView; }
    TrainingView& trainingView() { return *m_trainingView; }

    // Whether the students' test files come back with their scores (the menu's check item).
    bool returnFilesRequested() const;
    RefreshRate refreshRate() const { return m_rate; }
    void setRefreshRate(const RefreshRate& rate);
    // How often the grids follow a stream of changes, in milliseconds.
    int gridRefreshInterval() const;

    QString serverOwnerTitle() const override;
    ServerSettings serverSettings() const override;
    void applyWorkMode(WorkMode& mode) const override;
    void serverHandedOver() override;
    // Shows `text` in the notice bar over the views until the teacher closes it.
    void showNotice(const QString& text);
    QString notice() const;

    // Re-reads the student PC grid (and the seat boards) now.
    void refreshPcGrid();
    // Re-reads the student PC grid and the collected scores of the shown view when they changed.
    void refreshGrids();
    // The same at the refresh rate: read on the reader's thread, shown in steps of one pass of
    // the event loop each.
    void refreshGridsInSteps();

private:
    void readPcGrid();
    void showPcRows(SqlRows rows);
    void showReadGrids(const SqlReader::Result& result, bool testMode,
                       const QList<SqlReader::Query>& scoreQueries, quint64 pcReadings,
                       quint64 scoreReadings);
    ScoreViewModel& shownScores() const;
    void showReadScores(bool testMode, const QList<SqlReader::Query>& queries,
                        const QList<SqlRows>& rows);
    QTableView* shownPcGrid() const;
    void refreshShownScores();
    void logRefresh(qint64 waited, qint64 reading) const;
    void buildMenu();
    void buildStatusBar();
    void connectViews();
    void showMode(bool testMode);
    void showCounters(const StatusCounters& counters);
    // The status bar's counts of the rows shown now, with the rosters of the last counters.
    void showShownCounters();
    void showListening();
    void noteChange();
    void openCollectionFiles();
    // "新增學生電腦": the add-PC dialog, then the grid shows the new row.
    void addPc();

    AppContext& m_context;
    Dialogs& m_dialogs;
    ControlServerHub& m_hub;
    WindowOpener m_openWindow;
    ControlServer* m_server = nullptr;
    SurvoraModel* m_pcModel = nullptr;
    RefreshPacer* m_pacer = nullptr;
    SqlReader* m_reader = nullptr;
    // The score grid of a paced refresh is shown after the PC grid has been drawn.
    StepAfterDrawing* m_nextStep = nullptr;
    // Counts the readings of the student PC grid made here; a reading from the reader that
    // another one overtook is not shown.
    quint64 m_pcReadings = 0;
    RefreshRate m_rate = RefreshRate::initial();
    // Since the first change the grids do not show yet.
    QElapsedTimer m_unshownSince;

    std::unique_ptr<StudentListWindows> m_lists;
    std::unique_ptr<ServerConnections> m_connections;
    std::unique_ptr<QtDispatchFileChooser> m_chooser;
    std::unique_ptr<SendProcessPresenter> m_presenter;
    TeacherCommands* m_commands = nullptr;
    DispatchCommand* m_dispatch = nullptr;

    QStackedWidget* m_views = nullptr;
    TestView* m_testView = nullptr;
    TrainingView* m_trainingView = nullptr;
    QAction* m_trainMode = nullptr;
    QAction* m_testMode = nullptr;
    QAction* m_collectionFiles = nullptr;
    QAction* m_returnFiles = nullptr;
    QWidget* m_noticeBar = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_listening = nullptr;
    QLabel* m_connected = nullptr;
    QLabel* m_handedIn = nullptr;
    QLabel* m_missing = nullptr;
    // The roster sizes the server counted with last.
    StatusCounters m_rosters;
};
