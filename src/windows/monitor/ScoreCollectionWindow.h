#pragma once

#include "logic/monitor/ScoreCollection.h"
#include "server/ServerOwner.h"

#include <QWidget>

#include <functional>

class AppContext;
class ControlServerHub;
class Dialogs;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QTableView;
class QTimer;
class SqlRowsModel;

// `frm_Score_Collection` ("ZRB2003CAI成績收錄"): the collection window a score collection setup
// leads to. "開始接收學生成績" runs the shared control server in the work mode the setup chose
// (taking it over from the monitoring window after the teacher's Yes); the frames show the
// connected students who have not and who have handed in, and the collected scores, newest
// first, at the monitoring refresh rate. "開始接收檔案" opens the test-file receiving window,
// "清除目前收錄成績" clears the table after a question, "匯出成Excel" writes it as a workbook.
class ScoreCollectionWindow : public QWidget, public ServerOwner {
    Q_OBJECT
public:
    // Opens another work window by its registry name; false when there is none of that name.
    using WindowOpener = std::function<bool(const QString& name)>;

    ScoreCollectionWindow(AppContext& context, Dialogs& dialogs, ControlServerHub& hub,
                          QWidget* parent = nullptr, WindowOpener openWindow = {});
    ~ScoreCollectionWindow() override;

    const ScoreCollection& collection() const { return m_collection; }
    // Whether this window runs the control server now.
    bool isReceiving() const;

    // "開始接收學生成績".
    void startReceiving();
    // Reads the connected students and the collected scores again.
    void refresh();

    QString serverOwnerTitle() const override;
    ServerSettings serverSettings() const override;
    void applyWorkMode(WorkMode& mode) const override;
    void serverHandedOver() override;

private:
    void buildMenu(QLayout* layout);
    void showState();
    void applyColumnLayout();
    void receiveFiles();
    void clearScores();
    void exportScores();

    Dialogs& m_dialogs;
    ControlServerHub& m_hub;
    WindowOpener m_openWindow;
    ScoreCollection m_collection;
    SqlRowsModel* m_model = nullptr;
    QTimer* m_refresh = nullptr;
    bool m_laidOut = false;
    bool m_fittedToRows = false;

    QAction* m_start = nullptr;
    QAction* m_receiveFiles = nullptr;
    QAction* m_returnFiles = nullptr;
    QComboBox* m_roster = nullptr;
    QLabel* m_connected = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_state = nullptr;
    QGroupBox* m_unsentFrame = nullptr;
    QGroupBox* m_sentFrame = nullptr;
    QListWidget* m_unsent = nullptr;
    QListWidget* m_sent = nullptr;
    QTableView* m_grid = nullptr;
};
