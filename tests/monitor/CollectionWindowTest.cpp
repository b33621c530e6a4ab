/*
 * Tests the score collection window on a ControlServerHub bound to localhost, with TestClient PCs
 * each connecting from its own loopback address, plus CollectionRoom's split. Scripted dialogs get
 * their answers queued before the action that asks. The cases cover filing and overwriting office
 * records, refusing typing records, the frames and score grid, handing the server between the
 * monitoring and collection windows, clearing after a question, and an Excel export read back with
 * WorkbookReader.
 */
#include "../export/WorkbookReader.h"
#include "logic/monitor/CollectionRoom.h"
#include "MonitorWindowFixture.h"
#include "server/ControlServer.h"
#include "store/Sql.h"
#include "WindowChecks.h"
#include "windows/monitor/ScoreCollectionWindow.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Each test waits for this reply before it checks a table, so the server has handled the score
// first.
const QString kReceived = QStringLiteral("[ServerReciviedScore] 已收到成績");
// The reply a typing record gets while office scores are being collected.
const QString kOaRefusal =
    QStringLiteral("[ErrSendMode] 傳送成績錯誤，目前教師僅收集ZAZID成績，請繳交此類成績");

// The first arg() call fills %1 to %3 with name, host and day, and the second fills %4 with the
// score. The template places them as score, day, host near the end, and the name also forms the
// ID, so one name always gives the same ID.
QString oaTest(const QString& name, const QString& host, const QString& day, int score) {
    return QStringLiteral("[ScoreSendFromClient] OA_CAI|NetWorkScore|ID-%1|%1|Excel|T01|E01|70|"
                          "75|100|%4|%3|%2|一年一班")
        .arg(name, host, day)
        .arg(score);
}

// The fill order is the same as in oaTest, but this template puts the total first, then the host,
// then the day.
QString oaPractice(const QString& name, const QString& host, const QString& day, int total) {
    return QStringLiteral("[ScoreSendFromClient] OA_CAI|TrainScore|ID-%1|%1|Word|W01|90|95|%4|"
                          "排版|%2|%3|一年一班")
        .arg(name, host, day)
        .arg(total);
}

// Only the name varies; the day, the subject fields and the host PC-7 are fixed in the text.
QString typingTest(const QString& name) {
    return QStringLiteral("[ScoreSendFromClient] OA_Keyin|TestScore|ID-%1|%1|0107|CHN0001|CHN|"
                          "80|1|82|2|2024/05/01|82|2|0.5|||PC-7|01")
        .arg(name);
}

// The table name goes into the SQL as plain text, so only the literal table names of these tests
// are passed.
int rowsOf(const QString& table) {
    return Sql::value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}
} // namespace

// The collection window over the shared control server, beside the monitoring window, on
// 127.0.0.1 with ephemeral ports.
class CollectionWindowTest : public MonitorWindowFixture {
protected:
    // The window was built over the fixture's hub, context and dialogs, so it is released before
    // the fixture's own teardown runs.
    void TearDown() override {
        collection.reset();
        MonitorWindowFixture::TearDown();
    }

    // The window as "網路小考成績收錄" (or "練習成績收錄") leaves it after the setup.
    ScoreCollectionWindow& openCollection(const QString& subMode = QStringLiteral("OA_Test")) {
        // The office mode is set before the window is built. The hub is made once, on the first
        // call, and reused whenever a test opens the window again.
        context.mode.workMode = WorkMode::office();
        context.mode.family = QStringLiteral("OA");
        context.mode.subMode = subMode;
        if (!hub)
            hub = std::make_unique<ControlServerHub>(context, dialogs,
                                                     QHostAddress(QHostAddress::LocalHost));
        collection = std::make_unique<ScoreCollectionWindow>(context, dialogs, *hub);
        // With this attribute off, closing the window hides it without deleting it, so the
        // unique_ptr stays its only owner.
        collection->setAttribute(Qt::WA_DeleteOnClose, false);
        return *collection;
    }

    // Connects from `ip`, waits for the connection-mode greeting, logs in with systemSet and waits
    // for the round trip. The client lives in `clients` until a test clears it.
    TestClient& pcOfCollection(const QString& ip, const QString& name, int seat) {
        clients.push_back(std::make_unique<TestClient>(ip));
        TestClient& client = *clients.back();
        EXPECT_TRUE(client.connectTo(hub->server().controlPort()));
        EXPECT_TRUE(client.waitFor(QStringLiteral("[ConnectionMode] Survora")));
        client.send(systemSet(name, seat));
        EXPECT_TRUE(client.roundTrip());
        return client;
    }

    QString text(const char* name) const {
        const auto* label = collection->findChild<QLabel*>(QLatin1String(name));
        // A missing label reads "<missing>", so the comparison fails instead of crashing.
        return label ? label->text() : QStringLiteral("<missing>");
    }
    QString frame(const char* name) const {
        return collection->findChild<QGroupBox*>(QLatin1String(name))->title();
    }
    QStringList lines(const char* name) const {
        QStringList result;
        const auto* list = collection->findChild<QListWidget*>(QLatin1String(name));
        for (int row = 0; row < list->count(); ++row)
            result << list->item(row)->text();
        return result;
    }
    void trigger(const char* name) {
        collection->findChild<QAction*>(QLatin1String(name))->trigger();
    }

    // The window under test, reset by tests that reopen it and by TearDown.
    std::unique_ptr<ScoreCollectionWindow> collection;
};

// Both office kinds file into their own table, a record sent again for the same student,
// computer and test day replaces the earlier one, and a typing record gets the office refusal.
TEST_F(CollectionWindowTest, OfficeRecordsAreFiledOverwrittenAndTypingRecordsRefused) {
    // Each office sub-mode is paired with its table, its record builder and the column that holds
    // the sent score.
    const struct {
        const char* subMode;
        QString table;
        QString (*record)(const QString&, const QString&, const QString&, int);
        const char* column;
    } cases[] = {
        {"OA_Test", QStringLiteral("Temp_STD_TestScore_Collection"), oaTest, "Score"},
        {"OA_Train", QStringLiteral("Temp_STD_SCORE_Collection"), oaPractice, "TotalScore"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.subMode);
        // The hub from the first case is reused, so the second case also checks that receiving can
        // start again after the window was closed.
        ScoreCollectionWindow& window = openCollection(QString::fromLatin1(test.subMode));
        window.startReceiving();
        ASSERT_TRUE(window.isReceiving());
        // Both office sub-modes report the work mode OA_CAI.
        EXPECT_EQ(context.mode.workMode, QStringLiteral("OA_CAI"));
        TestClient& pc = pcOfCollection(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);

        pc.send(test.record(QStringLiteral("陳小明"), QStringLiteral("PC-7"),
                            QStringLiteral("2024/05/01"), 60));
        ASSERT_TRUE(pc.waitFor(kReceived));
        // This record has the same student, computer and day as the 60 above, so the table keeps
        // one row, now holding 88.
        pc.send(test.record(QStringLiteral("陳小明"), QStringLiteral("PC-7"),
                            QStringLiteral("2024/05/01"), 88));
        ASSERT_TRUE(pc.waitFor(kReceived));
        EXPECT_EQ(rowsOf(test.table), 1);
        EXPECT_EQ(Sql::value(QStringLiteral("SELECT %1 FROM %2")
                                 .arg(QString::fromLatin1(test.column), test.table))
                      .toString(),
                  QStringLiteral("88"));
        // A new test day is a new key, so this record adds a second row.
        pc.send(test.record(QStringLiteral("陳小明"), QStringLiteral("PC-7"),
                            QStringLiteral("2024/05/02"), 90));
        ASSERT_TRUE(pc.waitFor(kReceived));
        EXPECT_EQ(rowsOf(test.table), 2);

        // The typing record is refused: the typing table stays empty and the office table stays at
        // two rows.
        pc.send(typingTest(QStringLiteral("陳小明")));
        ASSERT_TRUE(pc.waitFor(kOaRefusal));
        EXPECT_EQ(rowsOf(QStringLiteral("Temp_TestScore_Collection")), 0);
        EXPECT_EQ(rowsOf(test.table), 2);

        // Dropping the clients and the window stops the hub and closes its listener before the
        // next case reopens the window.
        clients.clear();
        collection.reset();
        EXPECT_FALSE(hub->isRunning());
        EXPECT_FALSE(hub->server().isListening());
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Who counts as handed in: a score from the PC's computer for its student; what is not known of
// a PC is not compared, and a PC that has told nothing has not handed in.
TEST(CollectionRoom, SplitsTheConnectedPcsByTheScoresOfTheTable) {
    using Pc = CollectionRoom::Pc;
    const QList<CollectionRoom::Score> scores = {{QStringLiteral("陳小明"), QStringLiteral("PC-7")},
                                                 {QStringLiteral("林小華"), QStringLiteral("pc-8")},
                                                 {QStringLiteral("王大同"), QString()}};
    // Computers compare without regard to case (PC-8 against pc-8). An empty name or computer on
    // the PC is left out of the comparison, but a PC with neither counts as unsent. The last case
    // has a name and computer that match no score.
    const struct {
        const char* what;
        Pc pc;
        bool sent;
    } cases[] = {
        {"name and computer", {"127.0.0.2", "陳小明", "PC-7", "7"}, true},
        {"computer in another case", {"127.0.0.3", "林小華", "PC-8", "8"}, true},
        {"another student at a computer that handed in", {"127.0.0.4", "張三", "PC-7", "9"}, false},
        {"the student at another computer", {"127.0.0.5", "陳小明", "PC-9", "9"}, false},
        {"computer not known yet", {"127.0.0.6", "林小華", "", ""}, true},
        {"nobody logged in", {"127.0.0.7", "", "PC-7", ""}, true},
        {"nothing known", {"127.0.0.8", "", "", ""}, false},
        {"no score at all", {"127.0.0.9", "李四", "PC-10", "10"}, false},
    };
    QList<Pc> connected;
    // Four of the eight cases are handed in, so four PCs are expected in each list.
    int sent = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(CollectionRoom::handedIn(test.pc, scores), test.sent);
        connected << test.pc;
        sent += test.sent ? 1 : 0;
    }
    const CollectionRoom room = CollectionRoom::split(connected, scores);
    EXPECT_EQ(room.sent.size(), sent);
    EXPECT_EQ(room.unsent.size(), connected.size() - sent);
    EXPECT_EQ(room.unsent.first().ip, QStringLiteral("127.0.0.4"));
}

// The frames count the connected students, split them by their scores, show the scores newest
// first with the office captions, and the roster sets the expected number.
TEST_F(CollectionWindowTest, FramesFollowTheRoom) {
    // Before receiving starts, no PC is counted.
    ScoreCollectionWindow& window = openCollection();
    EXPECT_EQ(text("lblConnected"), QStringLiteral("已連：0人"));
    window.startReceiving();
    TestClient& a = pcOfCollection(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    pcOfCollection(QStringLiteral("127.0.0.3"), QStringLiteral("林小華"), 8);
    pcOfCollection(QStringLiteral("127.0.0.4"), QStringLiteral("王大同"), 9);
    // Roster entry 29 sets the expected number to 30, the denominator of the progress label below.
    collection->findChild<QComboBox*>(QStringLiteral("cboRoster"))->setCurrentIndex(29);
    a.send(
        oaTest(QStringLiteral("陳小明"), QStringLiteral("PC-7"), QStringLiteral("2024/05/01"), 80));
    ASSERT_TRUE(a.waitFor(kReceived));
    // The labels update only after the server's events are handled, so these checks poll for up to
    // ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text("lblConnected") == QStringLiteral("已連：3人"); },
                                10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return frame("fraSent") == QStringLiteral("已繳交學生 1 位"); }, 10000));
    EXPECT_EQ(frame("fraUnsent"), QStringLiteral("未繳交學生 2 位"));
    // One of the three PCs has handed in, out of the 30 the roster set.
    EXPECT_EQ(text("lblProgress"), QStringLiteral("已繳交 1 / 30"));
    // A line holds the name, computer and seat, separated by full-width spaces.
    EXPECT_EQ(lines("fraSentList"), QStringList{QStringLiteral("陳小明　電腦：PC-7　座號：7")});
    EXPECT_EQ(lines("fraUnsentList").size(), 2);

    // A later score comes first.
    a.send(
        oaTest(QStringLiteral("陳小明"), QStringLiteral("PC-7"), QStringLiteral("2024/05/02"), 95));
    ASSERT_TRUE(a.waitFor(kReceived));
    auto* grid = collection->findChild<QTableView*>(QStringLiteral("grdScores"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 2; }, 10000));
    QAbstractItemModel* model = grid->model();
    QStringList captions;
    int scoreColumn = -1;
    // The score column is found from the window's field list rather than from a caption; the
    // captions are gathered for the checks below.
    for (int column = 0; column < model->columnCount(); ++column) {
        captions << model->headerData(column, Qt::Horizontal).toString();
        if (collection->collection().fields().value(column) == QStringLiteral("Score"))
            scoreColumn = column;
    }
    for (const QString& caption :
         {QStringLiteral("軟體別"), QStringLiteral("試卷編號"), QStringLiteral("題號名稱"),
          QStringLiteral("原始配分"), QStringLiteral("實得總分"), QStringLiteral("調整後得分")})
        EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();
    EXPECT_EQ(model->index(0, scoreColumn).data().toString(), QStringLiteral("95"));
    const int fileNum = static_cast<int>(captions.indexOf(QStringLiteral("題號名稱")));
    // The file-number column must be at least 2100 / 15 = 140 pixels wide.
    EXPECT_GE(grid->columnWidth(fileNum), 2100 / 15);
    renderAndCheck(collection.get(), QStringLiteral("frm_Score_Collection"));
}

// With PCs connected to the monitoring window, the collection window asks and takes the
// server over: same listener, same connections, office mode; the monitoring window goes. The
// monitoring window asks the same way back; on No nothing changes.
TEST_F(CollectionWindowTest, HandOverKeepsTheListenerAndTheConnections) {
    // The monitoring window starts the server first, so its port is the one the hand-over must
    // keep.
    MonitorWindow& monitor = openWindow();
    const quint16 port = monitor.server().controlPort();
    TestClient& a = loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    loggedIn(QStringLiteral("127.0.0.3"), QStringLiteral("林小華"), 8);
    EXPECT_EQ(context.mode.workMode, QStringLiteral("OA_Keyin"));

    monitor.show();
    ScoreCollectionWindow& window = openCollection();
    // Opening the window leaves the running monitoring window its typing mode.
    EXPECT_EQ(context.mode.workMode, QStringLiteral("OA_Keyin"));
    // A No is queued before the ask: the window stays idle, and the dialog names the two connected
    // PCs.
    dialogs.answers.enqueue(false);
    window.startReceiving();
    EXPECT_FALSE(window.isReceiving());
    EXPECT_EQ(dialogs.last().title, ControlServerHub::handOverTitle());
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("目前連線 2 台電腦")));
    EXPECT_EQ(context.mode.workMode, QStringLiteral("OA_Keyin"));

    // A Yes takes the server over: same port, both clients still connected, office mode, and the
    // monitoring window hides.
    dialogs.answers.enqueue(true);
    window.startReceiving();
    EXPECT_TRUE(window.isReceiving());
    EXPECT_EQ(context.mode.workMode, QStringLiteral("OA_CAI"));
    EXPECT_EQ(hub->server().controlPort(), port);
    EXPECT_TRUE(hub->server().isListening());
    EXPECT_EQ(hub->server().connectedCount(), 2);
    EXPECT_TRUE(a.isConnected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor.isVisible(); }, 10000));
    a.send(
        oaTest(QStringLiteral("陳小明"), QStringLiteral("PC-7"), QStringLiteral("2024/05/01"), 80));
    ASSERT_TRUE(a.waitFor(kReceived));
    EXPECT_EQ(rowsOf(QStringLiteral("Temp_STD_TestScore_Collection")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("Survora")), 2);

    // The monitoring window no longer runs the server; closing it leaves the server running.
    this->window.reset();
    EXPECT_TRUE(hub->server().isListening());
    EXPECT_EQ(hub->server().connectedCount(), 2);

    // Back to a new monitoring window: asked, then typing mode with the same connections.
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(hub->confirmHandOver(QStringLiteral("網路監控")));
    openWindow();
    EXPECT_FALSE(collection->isReceiving());
    EXPECT_EQ(context.mode.workMode, QStringLiteral("OA_Keyin"));
    EXPECT_EQ(hub->server().controlPort(), port);
    EXPECT_EQ(hub->server().connectedCount(), 2);
    // Back in typing mode, the same connection's typing record is accepted into the typing table.
    a.send(typingTest(QStringLiteral("陳小明")));
    ASSERT_TRUE(a.waitFor(kReceived));
    EXPECT_EQ(rowsOf(QStringLiteral("Temp_TestScore_Collection")), 1);
}

// "清除目前收錄成績" names the number of rows and clears only on Yes.
TEST_F(CollectionWindowTest, ClearingAsksFirst) {
    // OA_Train files into Temp_STD_SCORE_Collection, the table that clearing acts on here.
    openCollection(QStringLiteral("OA_Train"));
    trigger("mnu_ClearScores");
    // With no rows, clearing only says so and asks nothing.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("沒有任何學生成績")});
    // The dialogs are emptied so the last() checks below see only the dialogs of this part.
    dialogs.clear();
    for (int row = 0; row < 3; ++row)
        Sql::exec(QStringLiteral("INSERT INTO Temp_STD_SCORE_Collection (ID, StuName, TestDay) "
                                 "VALUES (?, ?, ?)"),
                  {QStringLiteral("A%1").arg(row), QStringLiteral("學生%1").arg(row),
                   QStringLiteral("2024/05/01")});
    // A row in the other office table shows that clearing leaves that table alone.
    Sql::exec(QStringLiteral("INSERT INTO Temp_STD_TestScore_Collection (ID) VALUES ('B')"));

    // A No keeps all three rows; the question names their count through clearQuestion(3).
    dialogs.answers.enqueue(false);
    trigger("mnu_ClearScores");
    EXPECT_EQ(dialogs.last().text, ScoreCollection::clearQuestion(3));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("清除目前收錄成績"));
    EXPECT_EQ(rowsOf(QStringLiteral("Temp_STD_SCORE_Collection")), 3);

    // A Yes deletes the three rows and reports how many were cleared.
    dialogs.answers.enqueue(true);
    trigger("mnu_ClearScores");
    EXPECT_EQ(rowsOf(QStringLiteral("Temp_STD_SCORE_Collection")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("Temp_STD_TestScore_Collection")), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("已清除 3 筆收錄成績"));
}

// "匯出成Excel" writes every row with the office captions, numbers as numbers, and never over
// an existing file.
TEST_F(CollectionWindowTest, ExportWritesTheWholeTable) {
    openCollection();
    // One row that fills every column the export writes; the two date columns are checked as
    // numbers below.
    Sql::exec(QStringLiteral("INSERT INTO Temp_STD_TestScore_Collection (ID, StuName, AP, "
                             "TopicNum, FileNum, FinalScore, SourceScore, TotalScore, Score, "
                             "TestDay, UploadDay, LocalHostName, ClassNameB) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("A1"), QStringLiteral("陳小明"), QStringLiteral("Excel"),
               QStringLiteral("T01"), QStringLiteral("E01"), QStringLiteral("70"),
               QStringLiteral("75"), QStringLiteral("100"), QStringLiteral("72.5"),
               QStringLiteral("2024/05/01"), QStringLiteral("2024-05-01 09:30:00"),
               QStringLiteral("PC-7"), QStringLiteral("一年一班")});
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("taken.xlsx"));
    // An empty file exists under the first name the dialog gives, so the export must refuse that
    // name.
    QFile(taken).open(QIODevice::WriteOnly);
    const QString path = dir.filePath(QStringLiteral("oa"));
    // The names come in the order the save dialog is asked: first the taken file, then a name
    // without an extension.
    dialogs.fileNames.enqueue(taken);
    dialogs.fileNames.enqueue(path);
    trigger("mnu_ExportExcel");
    QStringList messages;
    for (const ScriptedDialogs::Shown& shown : dialogs.shown) {
        if (shown.kind == QStringLiteral("message"))
            messages << shown.text;
    }
    // The refusal comes first, then the success message naming the path with ".xlsx" added.
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("該路徑下已有相同檔名，請重新命名檔案名稱"),
                           QStringLiteral("梯次成績已儲存至 ") + path + QStringLiteral(".xlsx")}));
    // The existing file is still empty.
    EXPECT_EQ(QFileInfo(taken).size(), 0);

    const std::optional<WorkbookReader> book = WorkbookReader::open(path + QStringLiteral(".xlsx"));
    ASSERT_TRUE(book);
    // Columns follow the window's field order, so the expected values follow it too, with
    // SourceScore's 75 before FinalScore's 70, unlike the insert above.
    const QStringList fields = collection->collection().fields();
    const QStringList values = {QStringLiteral("陳小明"),
                                QStringLiteral("一年一班"),
                                QStringLiteral("Excel"),
                                QStringLiteral("T01"),
                                QStringLiteral("E01"),
                                QStringLiteral("75"),
                                QStringLiteral("70"),
                                QStringLiteral("100"),
                                QStringLiteral("72.5"),
                                QStringLiteral("2024/05/01"),
                                QStringLiteral("2024/05/01 09:30:00"),
                                QStringLiteral("PC-7"),
                                QStringLiteral("A1")};
    ASSERT_EQ(fields.size(), values.size());
    for (int column = 0; column < fields.size(); ++column) {
        // A single letter per column covers at most 26 fields; there are 13 here, A to M.
        const QString letter(QChar(u'A' + column));
        SCOPED_TRACE(fields[column].toStdString());
        const auto header = book->cell(letter + QStringLiteral("1"));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->value, collection->collection().caption(fields[column]));
        const auto cell = book->cell(letter + QStringLiteral("2"));
        ASSERT_TRUE(cell);
        // The dates are date cells: days since 1900, the time a fraction of a day.
        if (fields[column] == QLatin1String("TestDay") ||
            fields[column] == QLatin1String("UploadDay")) {
            EXPECT_TRUE(cell->number);
            // 09:30 is 9.5 hours, so 9.5 / 24 ≈ 0.396 of a day is added to the date's number; the
            // tolerance allows for floating-point rounding.
            EXPECT_NEAR(cell->value.toDouble(),
                        values[column].contains(QLatin1Char(' ')) ? 45413 + 9.5 / 24 : 45413, 1e-6);
            continue;
        }
        EXPECT_EQ(cell->value, values[column]);
        // A cell must be a number exactly when its expected text parses as a double: "72.5" and
        // "100" are numbers, while "T01" and "A1" are text.
        bool numeric = false;
        values[column].toDouble(&numeric);
        EXPECT_EQ(cell->number, numeric);
    }
    // Row 3 is empty, so only the one inserted row was written.
    EXPECT_FALSE(book->cell(QStringLiteral("A3")));
}
