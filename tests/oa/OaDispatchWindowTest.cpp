/*
 * Drives the paper dispatch window through its widgets, found by object name, and through real TCP
 * clients that log in over loopback, checking what the window shows, what the clients receive and
 * what the database keeps. Each fixture test builds the window with openWindow, connects clients
 * with connectTo and reads panes with paneLines, which flushes them first. Separate tests check
 * the caps of LogPane and OaLogTabs on their own. The last test runs the built program as a
 * separate process and connects to the port it reports.
 */
#include "windows/oa/OaDispatchWindow.h"
#include "logic/oa/OaConsoleCommands.h"
#include "logic/oa/OaPaperChoice.h"
#include "logic/shell/MenuCommands.h"
#include "logic/shell/WindowRegistry.h"
#include "OaServerFixture.h"
#include "ProgramRun.h"
#include "WindowChecks.h"
#include "windows/oa/LogPane.h"
#include "windows/oa/OaDispatchWindows.h"
#include "windows/oa/OaLogTabs.h"
#include "windows/pclist/ImportStuIpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>

namespace {
// EXPECT_NE does not stop the test, so a missing widget is reported by name while the caller still
// gets nullptr; callers that dereference the result depend on the lookup succeeding.
template <typename T> T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
} // namespace

class OaDispatchWindowTest : public OaServerFixture {
protected:
    void SetUp() override {
        OaServerFixture::SetUp();
        // Two unselected Word papers: W03-0001 holds three questions scored 30, 30 and 40, and
        // W03-0002 holds one question worth 100.
        addPaper(QStringLiteral("W03-0001"), QStringLiteral("Word"),
                 QStringLiteral("W01 運動會邀請函,W03 校刊文章排版,W05 社區活動公告"),
                 QStringLiteral("30,30,40"));
        addPaper(QStringLiteral("W03-0002"), QStringLiteral("Word"),
                 QStringLiteral("W02 班級通訊錄合併列印"), QStringLiteral("100"));
    }

    std::unique_ptr<OaDispatchWindow> openWindow(bool listen) {
        // The window is built on the loopback address; `listen` decides whether its server starts
        // listening at once.
        auto window = std::make_unique<OaDispatchWindow>(
            context, dialogs, nullptr, QHostAddress(QHostAddress::LocalHost), listen);
        // Closing must not delete the window, because the returned unique_ptr still owns it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

    // The window's tree stands in for the server of the fixture.
    TestClient& connectTo(OaDispatchWindow& window, const QString& ip, const QString& student) {
        // The fixture's list keeps each client alive, so the returned reference stays valid for
        // the rest of the test.
        clients.push_back(std::make_unique<TestClient>(ip));
        TestClient& pc = *clients.back();
        EXPECT_TRUE(pc.connectTo(window.server().port()));
        EXPECT_TRUE(pc.waitFor(QStringLiteral("[ConnectionMode] LinkCondi=")));
        pc.send(QStringLiteral("[EnterMode] OA_CAI,PC-%1,A123456789,%2,資訊一甲")
                    .arg(ip.section(QLatin1Char('.'), 3), student));
        // The school-code request works as a probe: its reply comes after the login before it has
        // been handled, so callers see the window's state after the login.
        pc.send(QStringLiteral("[AskSchoolCod] "));
        EXPECT_TRUE(pc.waitFor(QStringLiteral("[SchoolName] ")));
        return pc;
    }

    static QStringList paneLines(LogPane* pane) {
        // LogPane can hold appended lines back from its document, so it is flushed before each
        // text block is read as one line.
        pane->flush();
        QStringList list;
        for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next())
            list << block.text();
        return list;
    }
};

TEST_F(OaDispatchWindowTest, OpensQuietUntilListeningIsStarted) {
    const auto window = openWindow(false);
    EXPECT_EQ(window->objectName(), QStringLiteral("frm_OA_Send"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ZRB2003CAI試卷派送系統"));
    EXPECT_FALSE(window->server().isListening());
    EXPECT_EQ(child<QTabWidget>(window.get(), "SSTab1")->currentIndex(), 0);
    EXPECT_TRUE(child<QLabel>(window.get(), "Panel4")
                    ->text()
                    .startsWith(QStringLiteral("教師電腦 IP 位址：")));
    EXPECT_EQ(child<QLabel>(window.get(), "Panel3")->text(), QStringLiteral("已連線人數：0人"));
    EXPECT_EQ(child<QLineEdit>(window.get(), "txtPort")->text(), QStringLiteral("690"));
    for (const char* pane :
         {"rtb_OnLine", "rtb_offline", "rtb_ScoreSendedLog", "rtb_ErrLog", "rtb_Log"}) {
        auto* log = child<LogPane>(window.get(), pane);
        EXPECT_TRUE(log->document()->isEmpty()) << pane;
        EXPECT_EQ(log->font().pointSize(), 8) << pane;
    }
    auto* listen = child<QPushButton>(window.get(), "cmdListen");
    // Pressing cmdListen starts the server and disables the button.
    listen->click();
    EXPECT_TRUE(window->server().isListening());
    EXPECT_FALSE(listen->isEnabled());
}

TEST_F(OaDispatchWindowTest, OpenedByNameItSetsTheOfficeModeAndTheFirstOneListensAtOnce) {
    WindowRegistry registry;
    // The last argument lets only the first window created listen; the second one created below
    // stays quiet.
    registerOaDispatchWindows(registry, context, dialogs, QHostAddress(QHostAddress::LocalHost),
                              true);
    QStringList opened;
    // Replacing the open hook records the name without showing anything.
    registry.open = [&opened](const QString& name) {
        opened << name;
    };
    // Starting from the typing mode proves that opening the window itself switches the work mode
    // to OA_CAI.
    context.mode.workMode = WorkMode::typing();
    MenuCommands commands(context, registry, dialogs);
    EXPECT_TRUE(commands.openByName(QStringLiteral("oa-dispatch")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("oa-dispatch")});
    EXPECT_EQ(context.mode.workMode, QStringLiteral("OA_CAI"));

    std::unique_ptr<QWidget> first(registry.create(QStringLiteral("oa-dispatch"), nullptr));
    std::unique_ptr<QWidget> second(registry.create(QStringLiteral("oa-dispatch"), nullptr));
    EXPECT_TRUE(qobject_cast<OaDispatchWindow*>(first.get())->server().isListening());
    EXPECT_FALSE(qobject_cast<OaDispatchWindow*>(second.get())->server().isListening());
}

TEST_F(OaDispatchWindowTest, DispatchFromTheControlsLogsInColourAndClearsTheMark) {
    const auto window = openWindow(true);
    TestClient& pc = connectTo(*window, QStringLiteral("127.0.0.2"), QStringLiteral("林怡君"));
    connectTo(*window, QStringLiteral("127.0.0.3"), QStringLiteral("王小明"));
    ASSERT_EQ(window->server().pcs().rowCount(), 2);

    // Toolbar1_4 fills the grid with the Word papers, here the two added in SetUp.
    child<QAction>(window.get(), "Toolbar1_4")->trigger(); // Word
    auto* grid = child<QTableView>(window.get(), "TDBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const int selected = window->papers().model()->selectedColumn();
    // The row-id column stays in the model but is hidden from the grid.
    EXPECT_TRUE(grid->isColumnHidden(window->papers().model()->rowIdColumn()));
    // Clicking the selected column of the first row marks W03-0001 in OAGRP, which the count below
    // confirms.
    emit grid->clicked(grid->model()->index(0, selected));
    ASSERT_EQ(count(QStringLiteral("SELECT 1 FROM OAGRP WHERE Selected <> 0")), 1);

    auto* checkAll = child<QPushButton>(window.get(), "cmdCheckAll");
    // Check-all checks both PCs and flips the button's caption to its cancel form.
    checkAll->click();
    EXPECT_EQ(checkAll->text(), QStringLiteral("清單取消全選"));
    child<QPushButton>(window.get(), "cmdDispatch")->click();
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[GetTestData] W03-0001|")));
    // Dispatching clears the mark in the database and in the grid's check state.
    EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM OAGRP WHERE Selected <> 0")), 0);
    EXPECT_EQ(grid->model()->index(0, selected).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    pc.send(QStringLiteral("[GetTestDataSuccess] W03-0001"));
    // The probe's reply proves the confirmation before it was handled, so the pane is complete
    // when it is read.
    pc.send(QStringLiteral("[AskSchoolCod] "));
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[SchoolName] ")));
    LogPane* sent = window->pane(OaPane::Sent);
    const QStringList lines = paneLines(sent);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).endsWith(
        QStringLiteral("   試卷編號：W03-0001 已被派送到 IP位址：127.0.0.2 的電腦")));
    EXPECT_TRUE(lines.at(2).endsWith(
        QStringLiteral("   試卷編號：W03-0001 已確實被派送到 IP位址：127.0.0.2 的電腦")));
    // Each line starts with its date and time.
    EXPECT_TRUE(QDateTime::fromString(lines.at(0).left(19), QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                    .isValid());
    // Returns the foreground of the first fragment of a block, the colour its line starts with:
    // blue for a send, green for a confirmation.
    const auto colourOf = [&](int line) {
        return sent->document()
            ->findBlockByNumber(line)
            .begin()
            .fragment()
            .charFormat()
            .foreground()
            .color();
    };
    EXPECT_EQ(colourOf(0), QColor(0, 0, 255));
    EXPECT_EQ(colourOf(2), QColor(0, 128, 0));
    EXPECT_EQ(window->server().pcs().index(0, ConnectedPcModel::PaperState).data().toString(),
              QStringLiteral("W03-0001 已確認"));
    EXPECT_TRUE(
        child<QLabel>(window.get(), "Panel2")->text().contains(QStringLiteral("已確認 1 台")));
}

TEST_F(OaDispatchWindowTest, StudentMessagesGoToOnePaneNewestLastWithoutABox) {
    const auto window = openWindow(true);
    TestClient& pc = connectTo(*window, QStringLiteral("127.0.0.2"), QStringLiteral("林怡君"));
    // Clears the dialogs recorded during login, so the check below covers only the messages.
    dialogs.clear();
    for (int i = 1; i <= 3; ++i)
        pc.send(QStringLiteral("[Message] 第%1則訊息:48").arg(i));
    pc.send(QStringLiteral("[AskSchoolCod] "));
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[SchoolName] ")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    auto* messages = child<QListWidget>(window.get(), "lstMessages");
    ASSERT_EQ(messages->count(), 3);
    EXPECT_TRUE(
        messages->item(2)->text().endsWith(QStringLiteral("林怡君（127.0.0.2）：第3則訊息")));
    auto* tabs = child<QTabWidget>(window.get(), "SSTab1");
    // The tab title counts unread messages and drops the count once the tab is shown.
    EXPECT_EQ(tabs->tabText(tabs->indexOf(messages)), QStringLiteral("學生訊息（3 則未讀）"));
    tabs->setCurrentWidget(messages);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(messages)), QStringLiteral("學生訊息"));
}

TEST_F(OaDispatchWindowTest, PopupMenuActsOnTheCurrentNode) {
    const auto window = openWindow(true);
    TestClient& pc = connectTo(*window, QStringLiteral("127.0.0.2"), QStringLiteral("林怡君"));
    auto* tree = child<QTreeView>(window.get(), "TreeView1");
    // The first node is the only connected PC, and each popup action below acts on it.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    child<QAction>(window.get(), "mnu_PopComputerName")->trigger();
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[ReportComputerName] ")));
    pc.send(QStringLiteral("[ComputerName] PC-02"));
    auto* names = child<QListWidget>(window.get(), "List3");
    // The name reply arrives asynchronously, so the list is polled for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names->count() == 1; }, 10000));
    EXPECT_EQ(names->item(0)->text(), QStringLiteral("127.0.0.2,PC-02"));

    // The scripted dialog answers the input prompt that mnu_PopMessage opens, and the client
    // receives that text after [PM].
    dialogs.inputs.enqueue(QStringLiteral("加油"));
    child<QAction>(window.get(), "mnu_PopMessage")->trigger();
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[PM] 加油")));

    child<QPushButton>(window.get(), "cmdWinsockState")->click();
    auto* states = child<QListWidget>(window.get(), "List2");
    // With one PC connected, two entries are expected; the text of the second is compared as is.
    ASSERT_EQ(states->count(), 2);
    EXPECT_EQ(states->item(1)->text(), QStringLiteral("Winsock(1)=7"));

    child<QAction>(window.get(), "mnu_PopDisconnect")->trigger();
    EXPECT_TRUE(pc.waitForClosed());
    // Disconnecting closes the client and removes its node.
    EXPECT_EQ(tree->model()->rowCount(), 0);
}

TEST_F(OaDispatchWindowTest, ConditionMenuIsExclusiveAndNamesStudentsInNewLines) {
    const auto window = openWindow(true);
    auto* none = child<QAction>(window.get(), "mnu_NoCondi");
    auto* afterLogin = child<QAction>(window.get(), "mnu_Link_afterLogin");
    // The two condition actions are exclusive and start with mnu_NoCondi checked.
    EXPECT_TRUE(none->isChecked());
    EXPECT_FALSE(afterLogin->isChecked());
    afterLogin->trigger();
    EXPECT_TRUE(afterLogin->isChecked());
    EXPECT_FALSE(none->isChecked());
    // The link condition reaches new clients in their greeting as LinkCondi=True.
    EXPECT_TRUE(window->server().linkCondition());
    TestClient& pc = connectTo(*window, QStringLiteral("127.0.0.2"), QStringLiteral("林怡君"));
    EXPECT_TRUE(pc.received().startsWith(QStringLiteral("[ConnectionMode] LinkCondi=True")));
    EXPECT_TRUE(
        paneLines(window->pane(OaPane::Online))
            .constFirst()
            .endsWith(QStringLiteral("   學生：林怡君  電腦名稱：PC-2  電腦IP位址：127.0.0.2 "
                                     "已連線...")));
    none->trigger();
    EXPECT_FALSE(window->server().linkCondition());
}

TEST_F(OaDispatchWindowTest, ExitAsksFirst) {
    QMdiArea frame;
    // The MDI area owns this window, not a unique_ptr, so closing it may delete the subwindow.
    auto* window = new OaDispatchWindow(context, dialogs);
    QMdiSubWindow* sub = frame.addSubWindow(window);
    frame.show();
    sub->show();
    // QPointer turns null if the subwindow is deleted, so the final check never touches a deleted
    // object.
    QPointer<QMdiSubWindow> guard(sub);
    // A "no" answer to the confirmation leaves the subwindow visible.
    dialogs.answers.enqueue(false);
    child<QAction>(window, "mnu_Exit")->trigger();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("確定離開 ZRB2003CAI試卷派送系統"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_TRUE(sub->isVisible());
    dialogs.answers.enqueue(true);
    child<QAction>(window, "mnu_Exit")->trigger();
    // Either outcome of the "yes" counts: the subwindow deleted or only hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }));
}

TEST_F(OaDispatchWindowTest, PanesStayCheapPerLineWhenLong) {
    LogPane pane(QStringLiteral("rtb_Log"));
    for (int line = 0; line < 5000; ++line)
        pane.appendLine(QStringLiteral("line %1").arg(line), Qt::black);
    // lineCount counts lines not yet flushed; blockCount after the flush counts lines in the
    // document.
    EXPECT_EQ(pane.lineCount(), 5000);
    pane.flush();
    EXPECT_EQ(pane.document()->blockCount(), 5000);
    // With undo and redo off, the document keeps no undo history for each appended line.
    EXPECT_FALSE(pane.document()->isUndoRedoEnabled());
    EXPECT_EQ(pane.document()->lastBlock().text(), QStringLiteral("line 4999"));
}

// What the clients send cannot grow the window without end: a pane keeps its last lines and a
// list its last entries, the newest at the end.
TEST_F(OaDispatchWindowTest, PanesAndListsKeepTheirLastEntries) {
    LogPane pane(QStringLiteral("rtb_Log"));
    for (int line = 0; line < LogPane::kMostLines + 25; ++line)
        pane.appendLine(QStringLiteral("line %1").arg(line), Qt::black);
    EXPECT_EQ(pane.lineCount(), LogPane::kMostLines);
    pane.flush();
    pane.appendLine(QStringLiteral("one more"), Qt::black);
    pane.flush();
    EXPECT_EQ(pane.document()->blockCount(), LogPane::kMostLines);
    EXPECT_EQ(pane.document()->firstBlock().text(), QStringLiteral("line 26"));
    EXPECT_EQ(pane.document()->lastBlock().text(), QStringLiteral("one more"));

    OaLogTabs tabs;
    // Each round adds one computer name and one notice; after kMostEntries + 3 rounds, entries 0
    // to 2 are gone, so entry 3 comes first and entry kMostEntries + 2 comes last.
    for (int entry = 0; entry < OaLogTabs::kMostEntries + 3; ++entry) {
        tabs.addComputerName(QStringLiteral("127.0.0.2,PC-%1").arg(entry));
        tabs.showNotice({QStringLiteral("127.0.0.2"), QString()},
                        QStringLiteral("訊息 %1").arg(entry), 64);
    }
    const int last = OaLogTabs::kMostEntries + 2;
    const struct {
        const char* name;
        QString first;
        QString last;
    } lists[] = {
        {"List3", QStringLiteral("127.0.0.2,PC-3"), QStringLiteral("127.0.0.2,PC-%1").arg(last)},
        {"lstMessages", QStringLiteral("：訊息 3"), QStringLiteral("：訊息 %1").arg(last)},
    };
    for (const auto& expected : lists) {
        SCOPED_TRACE(expected.name);
        auto* list = tabs.findChild<QListWidget*>(QLatin1String(expected.name));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), OaLogTabs::kMostEntries);
        EXPECT_TRUE(list->item(0)->text().endsWith(expected.first))
            << list->item(0)->text().toStdString();
        EXPECT_TRUE(list->item(list->count() - 1)->text().endsWith(expected.last));
    }
}

TEST_F(OaDispatchWindowTest, WindowsRenderUncrampedWithTheirContent) {
    const auto window = openWindow(true);
    for (int pc = 2; pc <= 6; ++pc)
        connectTo(*window, QStringLiteral("127.0.0.%1").arg(pc), QStringLiteral("學生%1").arg(pc));
    child<QAction>(window.get(), "Toolbar1_4")->trigger();
    window->papers().clickCell(0, window->papers().model()->selectedColumn());
    window->server().pcs().setChecked(QStringLiteral("127.0.0.2"), true);
    window->server().pcs().setChecked(QStringLiteral("127.0.0.3"), true);
    window->dispatchNow();
    clients.front()->send(QStringLiteral("[GetTestDataSuccess] W03-0001"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->server().pcs().confirmedCount() == 1; }, 10000));
    // The third tab is shown so it is the one rendered.
    child<QTabWidget>(window.get(), "SSTab1")->setCurrentIndex(2);
    renderAndCheck(window.get(), QStringLiteral("frm_OA_Send"));

    window->openPcList();
    ImportStuIpWindow* list = window->pcListWindow();
    ASSERT_NE(list, nullptr);
    list->import().pending()->setStringList(
        {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.250")});
    list->import().connectAll();
    PcConnectionModel* states = list->import().states();
    // The render waits until no address is still connecting, so it shows settled states.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return states->count(PcConnectionModel::State::Connecting) == 0; }, 10000));
    renderAndCheck(list, QStringLiteral("frm_ImportStuIP"));
}

// The program itself: `--open oa-dispatch` listens at once, on the port the settings give (0
// here: a free one the system picks, which the program names on its terminal).
TEST(OaDispatchProgram, OpenedFromTheCommandLineItListensAtOnce) {
    QTemporaryDir dir;
    {
        // The inner block destroys the QSettings object, so the value is written to the file
        // before the program reads it.
        QSettings ini(QDir(dir.path()).filePath(QStringLiteral("score-monitor.ini")),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("ports/oa"), 0);
    }
    // The database is created by a separate --init-db run, which must exit with 0 before the
    // program is opened.
    const programrun::Finished init =
        programrun::run(QStringLiteral(SCORE_MONITOR_BIN),
                        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--init-db")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();

    QProcess console;
    console.setProcessEnvironment(programrun::environment(true));
    console.start(QStringLiteral(SCORE_MONITOR_BIN),
                  {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--open"),
                   QStringLiteral("oa-dispatch")});
    ASSERT_TRUE(console.waitForStarted(30000));
    QString said;
    quint16 port = 0;
    // Standard error is accumulated across polls because the port report can arrive in pieces. The
    // loop also stops if the program exits, and the next assertion turns that into a failure
    // carrying its output.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(console.readAllStandardError());
            port = programrun::listenedPort(said, QStringLiteral("ports/oa"));
            return port != 0 || console.state() == QProcess::NotRunning;
        },
        60000))
        << said.toStdString();
    ASSERT_EQ(console.state(), QProcess::Running)
        << "exit " << console.exitCode() << ": " << said.toStdString();
    ASSERT_NE(port, 0) << said.toStdString();
    TestClient pc(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(pc.connectTo(port));
    // With no condition set, the greeting reports LinkCondi=False.
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[ConnectionMode] LinkCondi=False")));
    // The program does not exit on its own, so it is killed.
    console.kill();
    console.waitForFinished(30000);
}
