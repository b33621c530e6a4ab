/*
 * Tests the monitoring window as a whole. Opening it empties the student PC table, starts the
 * server listening and forces test mode. The grids and status counters follow connected PCs.
 * Switching modes closes the connections and clears the classroom while collected scores stay.
 * Other tests cover the refresh-rate menu updating both toolbars, the collection-files item
 * opening another window through an opener or the window registry, teacher commands reaching a PC,
 * hand-entered PCs, a long session's write-ahead log size, and recovery from an unreadable PC
 * table.
 */
#include "logic/shell/WindowRegistry.h"
#include "MonitorWindowFixture.h"
#include "store/Database.h"
#include "store/Sql.h"
#include "windows/monitor/CommandBar.h"
#include "windows/monitor/MonitorWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class MonitorWindowTest : public MonitorWindowFixture {
protected:
    // Returns the object name of the page shown in the view stack, which tells test mode from
    // training mode.
    QString shownView() const {
        return window->findChild<QStackedWidget*>(QStringLiteral("stkViews"))
            ->currentWidget()
            ->objectName();
    }
};

TEST_F(MonitorWindowTest, OpeningEmptiesTheTableListensAndStartsInTestMode) {
    // A leftover row and training mode are set up to show that opening clears the table and forces
    // test mode.
    exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName) VALUES ('10.0.0.1', '昨天的')"));
    context.mode.testMode = false;
    MonitorWindow& monitor = openWindow();
    EXPECT_EQ(monitor.objectName(), QStringLiteral("frm_Keyin_Send"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    EXPECT_TRUE(monitor.server().isListening());
    EXPECT_TRUE(context.mode.testMode);
    EXPECT_EQ(shownView(), QStringLiteral("TestView"));
    EXPECT_TRUE(action("mnu_TestCollectionMode")->isChecked());
    EXPECT_FALSE(action("mnu_TrainCollectionMode")->isChecked());
    EXPECT_TRUE(action("mnu_CollectionFiles")->isEnabled());
    EXPECT_TRUE(label("lblAddress").startsWith(QStringLiteral("IP：")));
    EXPECT_EQ(label("lblConnected"), QStringLiteral("已連線人數： 0"));
    EXPECT_EQ(label("lblHandedIn"), QStringLiteral("已繳交人數：0"));
    EXPECT_EQ(label("lblMissing"), QStringLiteral("缺考人數：0"));
    QTableView* pcs = grid("TDBGrid1");
    ASSERT_NE(pcs, nullptr);
    EXPECT_EQ(pcs->model()->rowCount(), 0);
    EXPECT_EQ(pcs->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    // The test view's other grids and the backup grid exist even while empty.
    for (const char* name : {"TDBGrid2", "TDBGrid3", "TDBGrid5", "TDB_SurvoraBackup"})
        EXPECT_NE(grid(name), nullptr) << name;
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MonitorWindowTest, GridAndCountersFollowTheStudents) {
    MonitorWindow& monitor = openWindow();
    action("mnu_TrainCollectionMode")->trigger();
    monitor.server().setHousekeepingInterval(50);
    // Three students are expected. With none handed in yet, the missing count is 3 even though two
    // are connected.
    window->findChild<QComboBox*>(QStringLiteral("Combo6"))->setEditText(QStringLiteral("3"));
    loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    TestClient& b = loggedIn(QStringLiteral("127.0.0.3"), QStringLiteral("林小華"), 8);
    EXPECT_TRUE(waitForRows("TDBGrid5", 2));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label("lblConnected") == QStringLiteral("已連線人數： 2"); }, 10000));
    EXPECT_EQ(label("lblMissing"), QStringLiteral("未繳人數：3"));
    b.close();
    // After one PC closes, the training grid drops to the one still connected.
    EXPECT_TRUE(waitForRows("TDBGrid5", 1));
}

TEST_F(MonitorWindowTest, SwitchingModesResetsTheClassroomAndKeepsCollectedScores) {
    MonitorWindow& monitor = openWindow();
    TestClient& pc = loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    pc.send(testScore(QStringLiteral("陳小明"), QStringLiteral("0107"), 88));
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[ServerReciviedScore] 已收到成績")));
    EXPECT_TRUE(waitForRows("TDBGrid2", 1));

    // Switching to training mode closes the PC's connection and empties the PC table and its grid.
    // The collected test score stays in its table.
    action("mnu_TrainCollectionMode")->trigger();
    EXPECT_FALSE(context.mode.testMode);
    EXPECT_EQ(shownView(), QStringLiteral("TrainingView"));
    EXPECT_TRUE(action("mnu_TrainCollectionMode")->isChecked());
    EXPECT_FALSE(action("mnu_TestCollectionMode")->isChecked());
    EXPECT_FALSE(action("mnu_CollectionFiles")->isEnabled());
    EXPECT_TRUE(pc.waitForClosed());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    EXPECT_EQ(grid("TDBGrid5")->model()->rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 1);

    // Cleared so that the next assertion sees only the prompt raised on returning to test mode.
    dialogs.clear();
    action("mnu_TestCollectionMode")->trigger();
    EXPECT_EQ(shownView(), QStringLiteral("TestView"));
    EXPECT_TRUE(action("mnu_CollectionFiles")->isEnabled());
    EXPECT_EQ(grid("TDBGrid2")->model()->rowCount(), 1);
    // Returning to test mode with scores still collected raises a prompt about them. The server
    // still has a control port.
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(
        QStringLiteral("系統偵測到目前測驗成績收錄資料庫內有上次收錄的成績")));
    EXPECT_NE(monitor.server().controlPort(), 0);
}

TEST_F(MonitorWindowTest, AFiledScoreAppearsInTheScoreGrid) {
    openWindow();
    action("mnu_TrainCollectionMode")->trigger();
    TestClient& pc = loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    pc.send(practiceScore(QStringLiteral("陳小明"), QStringLiteral("一年一班"), 7, 42));
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[ServerReciviedScore] 已收到成績")));
    EXPECT_TRUE(waitForRows("TDBGrid3", 1));
    QAbstractItemModel* scores = grid("TDBGrid3")->model();
    // Column 4 of the practice score grid holds the student's name.
    EXPECT_EQ(scores->index(0, 4).data().toString(), QStringLiteral("陳小明"));
}

TEST_F(MonitorWindowTest, RefreshRateMenuSetsThePeriodAndBothCaptions) {
    MonitorWindow& monitor = openWindow();
    EXPECT_EQ(monitor.refreshRate().seconds, 1);
    EXPECT_EQ(monitor.gridRefreshInterval(), 1000);
    // The rate menu is reached through the training toolbar, but the captions of both toolbars
    // must change.
    QAction* fiveSeconds = bar("tbrTraining")->menuEntry(QStringLiteral("5秒"));
    ASSERT_NE(fiveSeconds, nullptr);
    fiveSeconds->trigger();
    EXPECT_EQ(monitor.refreshRate().milliseconds(), 5000);
    EXPECT_EQ(monitor.gridRefreshInterval(), 5000);
    for (const char* name : {"tbrTest", "tbrTraining"})
        EXPECT_EQ(bar(name)->findChild<QToolButton*>(QStringLiteral("btnRefreshRate"))->text(),
                  QStringLiteral("設定更新頻率(5秒)"));
}

TEST_F(MonitorWindowTest, CollectionFilesOpensTheReceivingWindowWhenThereIsOne) {
    QStringList opened;
    // The opener records each request and reports success only for "receive-files". The first
    // window therefore opens it without a dialog.
    openWindow([&opened](const QString& name) {
        opened << name;
        return name == QLatin1String("receive-files");
    });
    action("mnu_CollectionFiles")->trigger();
    EXPECT_EQ(opened, QStringList{QStringLiteral("receive-files")});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The second window, with the default opener, shows a dialog for the same item.
    window.reset();
    openWindow();
    action("mnu_CollectionFiles")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("尚未提供此功能")});
}

TEST_F(MonitorWindowTest, RegisteredAsMonitorAndOpensOtherWindowsThroughTheRegistry) {
    WindowRegistry registry;
    ControlServerHub shared(context, dialogs, QHostAddress(QHostAddress::LocalHost));
    registerMonitorWindows(registry, context, dialogs, shared);
    ASSERT_TRUE(registry.contains(QStringLiteral("monitor")));
    QStringList opened;
    // The registry's open callback records the request instead of creating a window.
    registry.open = [&opened](const QString& name) {
        opened << name;
    };
    // "receive-files" is registered so the monitor finds it through the registry.
    registry.add(QStringLiteral("receive-files"), [](QWidget*) { return nullptr; });
    // The monitor window is created by name through the registry and owned here.
    std::unique_ptr<QWidget> monitor(registry.create(QStringLiteral("monitor"), nullptr));
    ASSERT_NE(monitor, nullptr);
    monitor->setAttribute(Qt::WA_DeleteOnClose, false);
    monitor->findChild<QAction*>(QStringLiteral("mnu_CollectionFiles"))->trigger();
    EXPECT_EQ(opened, QStringList{QStringLiteral("receive-files")});
}

TEST_F(MonitorWindowTest, ReturnFilesItemTellsTheServer) {
    MonitorWindow& monitor = openWindow();
    EXPECT_FALSE(monitor.returnFilesRequested());
    // The menu item sets the request on the window and on its server alike.
    action("mnu_ReturnFilesWithScore")->trigger();
    EXPECT_TRUE(monitor.returnFilesRequested());
    EXPECT_TRUE(monitor.server().returnFilesRequested());
}

TEST_F(MonitorWindowTest, DispatchItemsRunTheDispatchCommand) {
    openWindow();
    bar("tbrTest")->menuEntry(QStringLiteral("派送測驗試卷"))->trigger();
    // With no PC rows, dispatch stops at a dialog.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("系統沒有偵測到任何學生電腦資料")});
    loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    // Every PC row is selected directly in the table.
    exec(QStringLiteral("UPDATE Survora SET Selected = 1"));
    dialogs.clear();
    // The overwrite warning is answered No: nothing is sent.
    dialogs.answers << false;
    bar("tbrTest")->menuEntry(QStringLiteral("派送一般檔案"))->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統提示"));
}

TEST_F(MonitorWindowTest, TeacherCommandsReachTheStudents) {
    openWindow();
    TestClient& pc = loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    // The command reaches the logged-in PC as a message on its connection.
    bar("tbrTest")->menuEntry(QStringLiteral("全部禁用注音"))->trigger();
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[DisableZY] True")));
    QAction* selectAll = bar("tbrTest")->selectionButton();
    // The selection button selects the one row in the database, and both toolbars' buttons change
    // their caption.
    selectAll->trigger();
    EXPECT_EQ(selectAll->text(), QStringLiteral("取消選取"));
    EXPECT_EQ(bar("tbrTraining")->selectionButton()->text(), QStringLiteral("取消選取"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE Selected <> 0")), 1);
    // The entry labelled 3 sends the score deduction setting of 3.
    bar("tbrTest")->menuEntry(QStringLiteral("3"))->trigger();
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[SubtractScoreSet] 3")));
}

// The connection menu's "新增學生電腦" opens the add-PC dialog; the PC entered there is a row
// of the student PC grid.
TEST_F(MonitorWindowTest, ConnectionMenuAddsAPcEnteredByHand) {
    openWindow();
    QAction* addPc = bar("tbrTest")->menuEntry(QStringLiteral("新增學生電腦"));
    ASSERT_NE(addPc, nullptr);
    bool filled = false;
    // The dialog runs its own modal loop once the action triggers. The zero-delay timer fires
    // inside that loop, fills in name and address, and clicks Command1.
    QTimer::singleShot(0, [&filled] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("frm_Keyin_Send_AddPC"))
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("PC-31"));
        dialog->findChild<QLineEdit*>(QStringLiteral("Text2"))
            ->setText(QStringLiteral("127.0.0.31"));
        dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        filled = true;
    });
    addPc->trigger();
    // filled is set only if the active modal dialog was the add-PC dialog.
    EXPECT_TRUE(filled);
    EXPECT_TRUE(waitForRows("TDBGrid1", 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LocalHostName FROM Survora WHERE IP_ADD = ?"),
                     {QStringLiteral("127.0.0.31")}),
              QStringLiteral("PC-31"));
}

// A long session: 2000 collected scores on show while a hall of 1000 PCs reports round after
// round. The grids read between the reports and never keep a read open, so every checkpoint
// completes and the write-ahead log stays a few megabytes (a grid that fetched its rows lazily
// would hold its read, and the log would grow with every report).
TEST_F(MonitorWindowTest, LongSessionKeepsTheWriteAheadLogSmall) {
    // The 2000 score rows are inserted in one transaction. Test numbers are padded to four digits
    // and scores are row % 100, so row 7 gets "0007" and 7.
    Sql::transaction([] {
        for (int row = 0; row < 2000; ++row)
            Sql::exec(
                QStringLiteral("INSERT INTO Temp_TestScore_Collection (Selected, ID, StuName, "
                               "TestNum, Tno, Keyin, Score, LocalHostName, TestNumB) "
                               "VALUES (0, ?, ?, ?, 'CHN001', 'CHN', ?, ?, '01')"),
                {QStringLiteral("ID%1").arg(row), QStringLiteral("學生%1").arg(row),
                 QStringLiteral("%1").arg(row % 10000, 4, 10, QLatin1Char('0')), row % 100,
                 QStringLiteral("PC-%1").arg(row)});
    });
    MonitorWindow& monitor = openWindow();
    ASSERT_TRUE(waitForRows("TDBGrid2", 2000));
    StudentPcTable pcs;
    // Addresses spread 250 per subnet: PC 999 gets 10.1.3.249.
    const auto address = [](int pc) {
        return QStringLiteral("10.1.%1.%2").arg(pc / 250).arg(pc % 250);
    };
    // All 1000 PCs are registered directly through StudentPcTable, without a network connection.
    for (int pc = 0; pc < 1000; ++pc)
        pcs.registerPc(address(pc), {QStringLiteral("PC-%1").arg(pc), QStringLiteral("True"),
                                     QStringLiteral("2"), QStringLiteral("主程式"),
                                     QStringLiteral("學生%1").arg(pc), QString::number(pc % 60)});
    // The write-ahead log lives beside the database file under its name plus "-wal".
    const QString wal = Database::filePath(dataDir()) + QStringLiteral("-wal");
    qint64 largest = 0;
    // Each of 12 rounds updates all 1000 PC states and one score, then refreshes the grids and
    // lets events run. The log's largest size across the rounds is kept.
    for (int round = 0; round < 12; ++round) {
        for (int pc = 0; pc < 1000; ++pc)
            pcs.updateState(address(pc), QStringLiteral("0101"),
                            QStringLiteral("測驗中%1").arg(round));
        exec(QStringLiteral("UPDATE Temp_TestScore_Collection SET Score = ? WHERE ID = 'ID0'"),
             {round});
        monitor.refreshGrids();
        QCoreApplication::processEvents();
        largest = std::max(largest, QFileInfo(wal).size());
    }
    EXPECT_EQ(grid("TDBGrid2")->model()->rowCount(), 2000);
    EXPECT_EQ(grid("TDBGrid5")->model()->rowCount(), 1000);
    // Across all rounds the log stayed under 8 MiB.
    EXPECT_LT(largest, 8 * 1024 * 1024) << "write-ahead log of " << largest << " bytes";
}

// A student PC table that cannot be read (a damaged database) is logged, paced or asked for,
// and the window goes on; once it can be read again the grid follows.
TEST_F(MonitorWindowTest, AGridThatCannotBeReadIsLoggedAndTheWindowGoesOn) {
    MonitorWindow& monitor = openWindow();
    loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    ASSERT_TRUE(waitForRows("TDBGrid1", 1));
    // With the table renamed, every read of it fails.
    exec(QStringLiteral("ALTER TABLE Survora RENAME TO SurvoraAway"));
    monitor.refreshPcGrid();
    // A direct refresh logs exactly one record under PcGrid_Refresh and does not raise a dialog.
    EXPECT_EQ(errorRecords(QStringLiteral("PcGrid_Refresh")), 1) << errorLog().toStdString();
    // The stepped refresh runs later from the event loop, so the test waits for the second record.
    monitor.refreshGridsInSteps();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return errorRecords(QStringLiteral("PcGrid_Refresh")) >= 2; }, 10000))
        << errorLog().toStdString();
    // The grid keeps the row it last read successfully.
    EXPECT_EQ(grid("TDBGrid1")->model()->rowCount(), 1);

    // Once the table is back with a second row, a stepped refresh shows both rows.
    exec(QStringLiteral("ALTER TABLE SurvoraAway RENAME TO Survora"));
    exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName) VALUES ('127.0.0.9', '林小華')"));
    monitor.refreshGridsInSteps();
    EXPECT_TRUE(waitForRows("TDBGrid1", 2));
}
