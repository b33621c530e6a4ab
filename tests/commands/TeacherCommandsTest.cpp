/*
 * Drives TeacherCommands against a live control server and student PCs provided by
 * CommandsFixture. Each test registers PCs, which creates their Survora rows, selects some rows
 * and runs a command by its menu caption or its method. It then checks what each PC received
 * (through round trips), what the Survora and score tables hold, which dialogs ScriptedDialogs
 * recorded and which signals fired. classroom() leaves one registered row whose PC has gone, so
 * the tests can show that commands skip unlinked rows even when those rows are selected.
 */
#include "CommandsFixture.h"
#include "logic/monitor/CommandQueries.h"
#include "store/ErrorLog.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>

#include <functional>

namespace {
const QString kA = QStringLiteral("127.0.0.2");
const QString kB = QStringLiteral("127.0.0.3");
const QString kC = QStringLiteral("127.0.0.4");
// Registers in classroom() and then disconnects, leaving a row that has no socket.
const QString kGone = QStringLiteral("127.0.0.5");
const QString kCrLf = QStringLiteral("\r\n");
// Reported as the module by PCs that later leave, whose rows the tests expect to remain.
const QString kFinished = QStringLiteral("測驗完畢");
// Shown when Survora has no rows; kNoneSelected is shown when rows exist but none is selected.
const QString kNoRows = QStringLiteral("系統沒有偵測到任何學生電腦資料");
const QString kNoneSelected = QStringLiteral("您尚未選取任何學生電腦資料");

QString survoraValue(const char* column, const QString& ip) {
    QSqlQuery query;
    query.prepare(
        QStringLiteral("SELECT %1 FROM Survora WHERE IP_ADD = ?").arg(QLatin1String(column)));
    query.addBindValue(ip);
    return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
}
} // namespace

class TeacherCommandsTest : public CommandsFixture {
protected:
    // Three connected PCs and one that finished its test and left: its row stays, unlinked.
    void classroom() {
        // The PcSetup fields are, in order: name, seat, disableZy, subtractScore and module. Only
        // a has Zhuyin disabled, and every PC starts with deduction "1".
        a = &registerPc(kA, {QStringLiteral("陳小明"), 7, true, QStringLiteral("1")});
        b = &registerPc(kB, {QStringLiteral("林小華"), 8, false, QStringLiteral("1")});
        c = &registerPc(kC, {QStringLiteral("王大同"), 9, false, QStringLiteral("1")});
        StudentPc& gone = registerPc(
            kGone, {QStringLiteral("李小美"), 10, false, QStringLiteral("1"), kFinished});
        disconnectPc(gone);
        // A failed ASSERT here returns from classroom() only, so the calling test goes on after
        // it.
        ASSERT_EQ(survoraValue("IsLinking", kGone), QStringLiteral("0"));
        ASSERT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 4);
    }

    StudentPc* a = nullptr;
    StudentPc* b = nullptr;
    StudentPc* c = nullptr;
};

TEST_F(TeacherCommandsTest, DeductionReachesOnlyTheConnectedSelectedPc) {
    classroom();
    // kGone is selected too but has no connection, so only a can receive the deduction.
    select({kA, kGone});

    // Deduction values such as "2" are menu captions of their own. runMenuCommand returns true
    // when it handles the caption.
    ASSERT_TRUE(commands->runMenuCommand(QStringLiteral("2")));
    EXPECT_EQ(receivedBy(*a), QStringLiteral("[SubtractScoreSet] 2"));
    EXPECT_EQ(receivedBy(*b), QString());
    EXPECT_EQ(receivedBy(*c), QString());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // The student acknowledges: its row takes the value, the PC that was away keeps its old one.
    a->send(QStringLiteral("[SubtractScoreSuccess] 2"));
    // The round trip waits for the console's answer to a later message. The test relies on the
    // acknowledgement sent before it having been stored by then.
    ASSERT_TRUE(a->roundTrip());
    EXPECT_EQ(survoraValue("SubtractScore", kA), QStringLiteral("2"));
    EXPECT_EQ(survoraValue("SubtractScore", kGone), QStringLiteral("1"));
    // The deduction command leaves no row selected.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE Selected <> 0")), 0);
}

TEST_F(TeacherCommandsTest, SettingsReachTheirTargetsOnly) {
    // KeyinCode is replaced with two known rows so the KeyinSet message is predictable: name,code
    // pairs joined by '|' in the order inserted here.
    exec(QStringLiteral("DELETE FROM KeyinCode"));
    exec(QStringLiteral("INSERT INTO KeyinCode (keyinname, keyincode) VALUES ('行列', 'E005')"));
    exec(QStringLiteral("INSERT INTO KeyinCode (keyinname, keyincode) VALUES ('注音', 'E001')"));
    classroom();
    const struct {
        QString caption;
        QStringList selected;
        QString message;
        QStringList reached;
    } cases[] = {
        {QStringLiteral("全部禁用注音"), {}, QStringLiteral("[DisableZY] True"), {kA, kB, kC}},
        {QStringLiteral("全部啟用注音"), {kA}, QStringLiteral("[DisableZY] False"), {kA, kB, kC}},
        {QStringLiteral("禁用注音(已選擇之學生)"),
         {kB, kGone},
         QStringLiteral("[DisableZY] True"),
         {kB}},
        {QStringLiteral("啟用注音(已選擇之學生)"),
         {kA, kC},
         QStringLiteral("[DisableZY] False"),
         {kA, kC}},
        {QStringLiteral("同步輸入法設定"),
         {kC},
         QStringLiteral("[KeyinSet] 行列,E005|注音,E001"),
         {kC}},
        {QStringLiteral("0.5"), {kA, kB}, QStringLiteral("[SubtractScoreSet] 0.5"), {kA, kB}},
        {QStringLiteral("5"), {kB}, QStringLiteral("[SubtractScoreSet] 5"), {kB}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.caption.toStdString());
        select(testCase.selected);
        ASSERT_TRUE(commands->runMenuCommand(testCase.caption));
        for (StudentPc* pc : {a, b, c})
            EXPECT_EQ(receivedBy(*pc),
                      testCase.reached.contains(pc->ip()) ? testCase.message : QString())
                << pc->ip().toStdString();
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
    // Called directly, these commands return how many PCs they sent to: here 3, one for each
    // selected linked PC.
    select({kA, kB, kC});
    EXPECT_EQ(commands->syncInputMethods(), 3);
    EXPECT_EQ(commands->setZhuyinForAll(true), 3);
}

// Every command runs twice. Against an empty Survora, all four warn with kNoRows and return 0.
// With one registered but unselected PC, the selection commands warn with kNoneSelected and send
// nothing, while Zhuyin-for-all sends to that PC and returns 1.
TEST_F(TeacherCommandsTest, CommandsStopWithTheirPreconditionMessage) {
    using Command = std::function<int(TeacherCommands&)>;
    const struct {
        const char* name;
        Command run;
        bool needsSelection;
    } cases[] = {
        {"input methods", [](TeacherCommands& c) { return c.syncInputMethods(); }, true},
        {"Zhuyin for all", [](TeacherCommands& c) { return c.setZhuyinForAll(true); }, false},
        {"Zhuyin for selected", [](TeacherCommands& c) { return c.setZhuyinForSelected(false); },
         true},
        {"deduction", [](TeacherCommands& c) { return c.setDeduction(QStringLiteral("3")); }, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Clearing between cases makes shown.size() count only this case's dialogs.
        dialogs.clear();
        EXPECT_EQ(testCase.run(*commands), 0);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().text, kNoRows);
        EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
        EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
    }

    StudentPc& pc = registerPc(kA);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        dialogs.clear();
        EXPECT_EQ(testCase.run(*commands), testCase.needsSelection ? 0 : 1);
        if (testCase.needsSelection) {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.last().text, kNoneSelected);
            EXPECT_EQ(receivedBy(pc), QString());
        } else {
            EXPECT_TRUE(dialogs.shown.isEmpty());
            EXPECT_EQ(receivedBy(pc), QStringLiteral("[DisableZY] True"));
        }
    }
}

TEST_F(TeacherCommandsTest, SelectAllTogglesEveryRowAndItsCaption) {
    QSignalSpy captions(commands.get(), &TeacherCommands::selectionCaptionChanged);
    QSignalSpy changed(commands.get(), &TeacherCommands::survoraChanged);
    EXPECT_EQ(commands->selectionCaption(), QStringLiteral("全部選取"));
    // On an empty table the toggle only warns. The caption stays the same and neither signal
    // fires.
    commands->toggleSelection();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("系統沒有偵測到任何學生電腦資料可供選取"));
    EXPECT_EQ(commands->selectionCaption(), QStringLiteral("全部選取"));
    EXPECT_EQ(captions.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    for (const QString& ip : {kA, kB, kC})
        exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName) VALUES (?, 'x')"), {ip});
    // Even with kB already selected, the next press selects all three rows. Each press emits one
    // caption change and one survoraChanged.
    select({kB});
    const QString selectedRows = QStringLiteral("SELECT * FROM Survora WHERE Selected <> 0");
    commands->toggleSelection();
    EXPECT_EQ(count(selectedRows), 3);
    EXPECT_EQ(commands->selectionCaption(), QStringLiteral("取消選取"));
    commands->toggleSelection();
    EXPECT_EQ(count(selectedRows), 0);
    EXPECT_EQ(commands->selectionCaption(), QStringLiteral("全部選取"));
    ASSERT_EQ(captions.count(), 2);
    EXPECT_EQ(captions[0][0].toString(), QStringLiteral("取消選取"));
    EXPECT_EQ(captions[1][0].toString(), QStringLiteral("全部選取"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(dialogs.shown.size(), 1);

    // A reset empties the table: the next press selects again.
    commands->toggleSelection();
    // Queued before the call, this true answers the reset's confirmation question.
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(commands->resetConnections());
    EXPECT_EQ(commands->selectionCaption(), QStringLiteral("全部選取"));
}

TEST_F(TeacherCommandsTest, PausedConsoleAnswersAndStoresNothingUntilResumed) {
    StudentPc& pc = registerPc(kA);
    QSignalSpy captions(commands.get(), &TeacherCommands::pauseCaptionChanged);
    QSignalSpy ignored(server.get(), &ControlServer::messageIgnored);
    EXPECT_EQ(commands->pauseCaption(), QStringLiteral("暫停接受學生連線"));

    // The pause command is found by its current caption, which flips to the resume caption once
    // paused.
    ASSERT_TRUE(commands->runMenuCommand(commands->pauseCaption()));
    EXPECT_TRUE(server->isPaused());
    EXPECT_EQ(commands->pauseCaption(), QStringLiteral("恢復接受學生連線"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("目前暫停接受學生連線，請參考下列步驟操作：") + kCrLf +
                  QStringLiteral("1.選取您要派送測驗試卷或檔案給那些學生") + kCrLf +
                  QStringLiteral("2.選取完畢後請按下「恢復接受學生連線」") + kCrLf +
                  QStringLiteral("3.進行您要派送測驗試卷或檔案的操作"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);

    pc.send(QStringLiteral("[ScoreSendFromClient] OA_Keyin|TestScore|A1|陳小明|0107|CHN001|CHN|"
                           "80|1|90|2|2024/05/01|85|3|2|錯|字|PC-7|01"));
    // While paused, the server reports the score through messageIgnored; the test waits up to 10 s
    // for that signal.
    ASSERT_TRUE(ignored.wait(10000));

    ASSERT_TRUE(commands->runMenuCommand(commands->pauseCaption()));
    EXPECT_FALSE(server->isPaused());
    EXPECT_EQ(commands->pauseCaption(), QStringLiteral("暫停接受學生連線"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("已恢復接受學生連線的狀態"));
    ASSERT_EQ(captions.count(), 2);
    EXPECT_EQ(captions[0][0].toString(), QStringLiteral("恢復接受學生連線"));
    EXPECT_EQ(captions[1][0].toString(), QStringLiteral("暫停接受學生連線"));

    // receivedBy makes a round trip, so an empty result proves no reply came before it.
    EXPECT_EQ(receivedBy(pc), QString()); // the score was never answered
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 0);
    EXPECT_EQ(survoraValue("score", kA), QString());
}

TEST_F(TeacherCommandsTest, ResetAsksFirstAndNoChangesNothing) {
    StudentPc& first = registerPc(kA);
    StudentPc& second = registerPc(kB, {QStringLiteral("林小華"), 8});
    QSignalSpy changed(commands.get(), &TeacherCommands::survoraChanged);

    // ScriptedDialogs answers questions from this queue. Answering no here must leave rows,
    // connections and signals untouched.
    dialogs.answers.enqueue(false);
    ASSERT_TRUE(commands->runMenuCommand(QStringLiteral("重設與學生電腦連線")));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("此操作將清除目前監控畫面資料，請確定是否繼續執行"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 2);
    EXPECT_EQ(receivedBy(first), QString());
    EXPECT_EQ(server->connectedCount(), 2);
    EXPECT_EQ(changed.count(), 0);

    dialogs.answers.enqueue(true);
    EXPECT_TRUE(commands->resetConnections());
    // Answering yes deletes every row, and the console closes both sockets with a single
    // survoraChanged.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    EXPECT_TRUE(first.waitForClosed());
    EXPECT_TRUE(second.waitForClosed());
    EXPECT_EQ(server->connectedCount(), 0);
    EXPECT_EQ(changed.count(), 1);
    // The PCs come back and register anew.
    registerPc(kA);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 1);
}

TEST_F(TeacherCommandsTest, SwitchingToTestModeResetsTheClassroomButKeepsCollectedScores) {
    // Starts in practice mode, where the PC's score goes to Temp_Homescore and is acknowledged. A
    // test-table row is added so a leftover exists in the mode being switched to.
    context.mode.testMode = false;
    StudentPc& pc = registerPc(kA);
    StudentPc& other = registerPc(kB, {QStringLiteral("林小華"), 8});
    pc.send(QStringLiteral("[ScoreSendFromClient] OA_Keyin|TrainScore|A123456789|陳小明|第一課|"
                           "CHN002|CHN|10:00|unused|1|500|2024/05/01|480|20|4|48|錯字|PC-7|"
                           "一年一班|7|一年二班"));
    // Waiting for the acknowledgement ensures the score is stored before the table is counted.
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[ServerReciviedScore] 已收到成績")));
    ASSERT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore")), 1);
    exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (StuName, TestNum) "
                        "VALUES ('上次的', '0101')"));
    QSignalSpy modes(commands.get(), &TeacherCommands::collectionModeChanged);

    // The switch resets the classroom without asking and keeps both score tables. It reports only
    // the test-table leftover, because test is the new mode.
    commands->switchCollectionMode(true);
    EXPECT_TRUE(context.mode.testMode);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_TRUE(modes[0][0].toBool());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    EXPECT_TRUE(pc.waitForClosed());
    EXPECT_TRUE(other.waitForClosed());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 1);
    ASSERT_EQ(dialogs.shown.size(), 1); // no question: the switch resets at once
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("系統偵測到目前測驗成績收錄資料庫內有上次收錄的成績") + kCrLf +
                  QStringLiteral("若您不須要保留這些成績，請至已收錄測驗成績瀏覽功能進行刪除"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
}

// The leftover message appears only when the table of the target mode has rows; rows in the other
// table don't count. Cases switch to practice even when already there.
TEST_F(TeacherCommandsTest, SwitchReportsOnlyScoresLeftInTheTableOfTheNewMode) {
    const QString practiceLeft =
        QStringLiteral("系統偵測到目前練習成績收錄資料庫內有上次收錄的成績") + kCrLf +
        QStringLiteral("若您不須要保留這些成績，請至已收錄練習成績瀏覽功能進行刪除");
    const struct {
        const char* name;
        bool practiceRows;
        bool testRows;
        bool toTest;
        QStringList messages;
    } cases[] = {
        {"to practice, practice scores left", true, false, false, {practiceLeft}},
        {"to practice, only test scores left", false, true, false, {}},
        {"to test, only practice scores left", true, false, true, {}},
        {"to practice, nothing left", false, false, false, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Both tables are emptied for each case so rows from earlier cases don't carry over.
        exec(QStringLiteral("DELETE FROM Temp_Homescore"));
        exec(QStringLiteral("DELETE FROM Temp_TestScore_Collection"));
        if (testCase.practiceRows)
            exec(QStringLiteral("INSERT INTO Temp_Homescore (StuName) VALUES ('上次的')"));
        if (testCase.testRows)
            exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (StuName) VALUES ('x')"));
        dialogs.clear();
        commands->switchCollectionMode(testCase.toTest);
        EXPECT_EQ(context.mode.testMode, testCase.toTest);
        EXPECT_EQ(dialogs.texts(), testCase.messages);
    }
}

TEST_F(TeacherCommandsTest, StatusListsShowTheLinkedPcsInListOrder) {
    StudentPc& first = registerPc(kA, {QStringLiteral("陳小明"), 7, true, QStringLiteral("2")});
    StudentPc& second = registerPc(kB, {QStringLiteral("林小華"), 8, false, QStringLiteral("0.5")});
    StudentPc& gone =
        registerPc(kC, {QStringLiteral("王大同"), 9, false, QStringLiteral("1"), kFinished});
    // The UpdateState values 0102 and 0101 put second ahead of first in every list, although first
    // has the lower seat. The round trips make sure both updates have arrived.
    first.send(QStringLiteral("[UpdateState] 0102,主程式"));
    second.send(QStringLiteral("[UpdateState] 0101,主程式"));
    ASSERT_TRUE(first.roundTrip());
    ASSERT_TRUE(second.roundTrip());
    // gone leaves before the lists are asked for, so it appears in none of them.
    disconnectPc(gone);

    const QString a = QStringLiteral("姓名：　陳小明　座號：7　電腦名稱：PC-7");
    const QString b = QStringLiteral("姓名：　林小華　座號：8　電腦名稱：PC-8");
    const struct {
        QString menu;
        QString caption;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("顯示已連線學生清單"), QStringLiteral("列出已連線學生清單"), {b, a}},
        {QStringLiteral("顯示禁用注音狀態"),
         QStringLiteral("列出禁用注音狀態"),
         {b + QStringLiteral("　禁用注音：Ｘ"), a + QStringLiteral("　禁用注音：○")}},
        {QStringLiteral("顯示扣分標準狀態"),
         QStringLiteral("列出扣分標準狀態"),
         {b + QStringLiteral("　扣分標準：0.5"), a + QStringLiteral("　扣分標準：2")}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.menu.toStdString());
        lists.captions.clear();
        lists.lines.clear();
        ASSERT_TRUE(commands->runMenuCommand(testCase.menu));
        ASSERT_EQ(lists.captions, QStringList{testCase.caption});
        EXPECT_EQ(lists.lines.first(), testCase.lines);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Linked-only lists skip this row, so each kind shows its own warning and title, and nothing
// reaches the presenter.
TEST_F(TeacherCommandsTest, StatusListsWithoutLinkedPcsSayWhy) {
    // A PC that handed in and left is listed, but not linked.
    exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName, IsLinking, memos) "
                        "VALUES ('127.0.0.9', '已離線', 0, '手動繳交完成')"));
    const struct {
        StatusLists::Kind kind;
        QString text;
        QString title;
    } cases[] = {
        {StatusLists::Kind::Connected,
         QStringLiteral("目前沒有任何學生電腦連線至監控端") + kCrLf +
             QStringLiteral("或學生成績已繳交，但是已離線"),
         QStringLiteral("列出已連線學生清單")},
        {StatusLists::Kind::Zhuyin, QStringLiteral("目前尚未有學生連線，或目前資料整理中..."),
         QStringLiteral("列出禁用注音狀態")},
        {StatusLists::Kind::Deduction, QStringLiteral("目前尚未有學生連線，或目前資料整理中..."),
         QStringLiteral("列出扣分標準狀態")},
    };
    for (const auto& testCase : cases) {
        dialogs.clear();
        commands->showStatusList(testCase.kind);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().text, testCase.text);
        EXPECT_EQ(dialogs.last().title, testCase.title);
    }
    EXPECT_TRUE(lists.captions.isEmpty());
}

TEST_F(TeacherCommandsTest, HelpShowsTheFiveHints) {
    commands->showHelp();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("提示訊息"));
    EXPECT_EQ(
        dialogs.last().text,
        QStringLiteral("1.派送檔案大小最好在限制在 50K 以下，容量愈大，傳輸時間愈長") + kCrLf +
            QStringLiteral("2.檔案傳輸時間與網路頻寬及檔案大小有正面相關") + kCrLf +
            QStringLiteral(
                "3.自建題庫及測驗試卷會派送到學生端的 LIB 目錄下，其他會派送到學生端磁碟 C:\\下") +
            kCrLf +
            QStringLiteral("4.學生端在輸入類測驗模式下無法進行「禁用注音」及「扣分標準」的設定") +
            kCrLf + QStringLiteral("5.按「暫停接受學生連線」可暫時停止清單捲動"));
}

TEST_F(TeacherCommandsTest, MenuCommandsAnswerTheirOwnCaptionsOnly) {
    const QStringList captions = TeacherCommands::menuCaptions();
    EXPECT_TRUE(captions.contains(QStringLiteral("顯示扣分標準狀態")));
    EXPECT_TRUE(captions.contains(QStringLiteral("0.5")));
    // Captions outside this command set, a deduction value that isn't offered and an empty string
    // are all refused, and none of them shows a dialog.
    for (const QString& other : {QStringLiteral("派送測驗試卷"), QStringLiteral("派送一般檔案"),
                                 QStringLiteral("6"), QString()})
        EXPECT_FALSE(commands->runMenuCommand(other)) << other.toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Rows are ordered by TestNum, with ties kept in insertion order, and a repeated address appears
// once at its first place. For example, .7 has 0103 and 0104, so it comes once, after .9 (0102).
// addresses(true) drops .8, which is not selected.
TEST_F(TeacherCommandsTest, TargetsFollowTheListOrderEachAddressOnce) {
    const struct {
        const char* ip;
        const char* testNum;
        int selected;
    } rows[] = {
        {"127.0.0.7", "0103", 1}, {"127.0.0.8", "0101", 0}, {"127.0.0.9", "0102", 1},
        {"127.0.0.7", "0104", 1}, {"127.0.0.6", "0101", 1},
    };
    for (const auto& row : rows)
        exec(QStringLiteral("INSERT INTO Survora (IP_ADD, TestNum, Selected) VALUES (?, ?, ?)"),
             {QLatin1String(row.ip), QLatin1String(row.testNum), row.selected});
    // Equal seat numbers keep the order in which the PCs registered.
    EXPECT_EQ(CommandQueries::addresses(false),
              (QStringList{QStringLiteral("127.0.0.8"), QStringLiteral("127.0.0.6"),
                           QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.7")}));
    EXPECT_EQ(CommandQueries::addresses(true),
              (QStringList{QStringLiteral("127.0.0.6"), QStringLiteral("127.0.0.9"),
                           QStringLiteral("127.0.0.7")}));
}

TEST_F(TeacherCommandsTest, FailingStatementEndsTheCommandQuietlyAndIsLogged) {
    StudentPc& pc = registerPc(kA);
    select({kA});
    // Dropping KeyinCode makes the input-method sync's query fail. The caption still counts as
    // handled, nothing is sent and no dialog appears, but the error log in dataDir names the
    // module and the table.
    exec(QStringLiteral("DROP TABLE KeyinCode"));
    EXPECT_TRUE(commands->runMenuCommand(QStringLiteral("同步輸入法設定")));
    EXPECT_EQ(receivedBy(pc), QString());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    QFile log(ErrorLog(dataDir()).path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("錯誤模組：TeacherCommands"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("KeyinCode"))) << text.toStdString();
}
