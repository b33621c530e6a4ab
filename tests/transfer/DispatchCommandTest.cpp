/*
 * Tests DispatchCommand, which checks the selected rows of the Survora table and asks the teacher
 * whether to overwrite student files. It then asks a chooser for files, loads them, and starts a
 * dispatch run that a presenter shows, reporting failed PCs at the end. The fixture replaces the
 * live connection list, the file chooser and the presenter with fakes, and scripts dialog answers
 * through a queue. Tests that reach sending point the student port at a FakeClassroom, whose PCs
 * record what they received. Each test inserts rows with addPc and queues the overwrite answer
 * before calling run, because that question is the first dialog a run with selected PCs shows.
 */
#include "FakeClassroom.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include "core/AppContext.h"
#include "core/DispatchFileChooser.h"
#include "core/DispatchPresenter.h"
#include "logic/monitor/DispatchCommand.h"
#include "server/StudentConnections.h"
#include "store/ErrorLog.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {
const QString kMain = QStringLiteral("主程式");
const QString kTitle = QStringLiteral("派送作業");

// Answers every connection question from the connected set alone, so a test decides which rows
// count as online by putting their IP in it; addPc does this unless told not to.
class FakeConnections : public StudentConnections {
public:
    QSet<QString> connected;
    bool isConnected(const QString& ip) const override { return connected.contains(ip); }
    int connectedCount() const override { return static_cast<int>(connected.size()); }
};

// Records each kind it was asked for and returns the preset answer; an empty optional, its state
// after reset, is what the command sees when the teacher cancels the selection.
class FakeChooser : public DispatchFileChooser {
public:
    std::optional<QStringList> answer;
    QList<DispatchKind> asked;
    std::optional<QStringList> chooseFiles(const DispatchKind& kind) override {
        asked << kind;
        return answer;
    }
};

// Counts presentations, so a test can tell whether a run got as far as starting a dispatch.
class FakePresenter : public DispatchPresenter {
public:
    int shown = 0;
    void present(DispatchRun&) override { ++shown; }
};

class DispatchCommandTest : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        context.settings = Settings::defaults(dataDir());
        command =
            std::make_unique<DispatchCommand>(context, dialogs, connections, chooser, &presenter);
        // The tests change studentPort and dispatchParallel on context.settings after this point,
        // so the command is expected to read them when it runs, not when it is built.
        command->setReplyTimeoutMs(10000);
    }

    void addPc(const QString& ip, bool selected, const QString& module = kMain,
               bool connected = true) {
        // IsLinking is always written as 1, so the table claims every PC is linked; only the fake
        // connection set decides whether it really is, which is how "selected PC not connected"
        // differs from the table.
        exec("INSERT INTO Survora (IP_ADD, Selected, NowModule, IsLinking) VALUES (?, ?, ?, 1)",
             {ip, selected ? 1 : 0, module});
        if (connected)
            connections.connected.insert(ip);
    }

    QString paper(const QByteArray& bytes = "paper") {
        // Every call writes the same 1.LIB in the temporary folder, replacing earlier content; the
        // QFile closes when it is destroyed on return, so the bytes are on disk before the command
        // loads them.
        const QString path = QDir(files.path()).filePath("1.LIB");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Runs the command and waits for the sends to end.
    bool runToEnd(const DispatchKind& kind) {
        // The spy is made before run because finished may be emitted inside run itself; the count
        // check catches that case, and otherwise the wait allows up to 30 seconds.
        QSignalSpy finished(command.get(), &DispatchCommand::finished);
        // A false result means the command stopped before sending, so there is no finished signal
        // to wait for.
        if (!command->run(kind))
            return false;
        return finished.count() > 0 || finished.wait(30000);
    }

    QString errorLog() const {
        QFile file(ErrorLog(dataDir()).path());
        // A missing log file reads as an empty string, which the all-succeeding test takes to mean
        // nothing was logged.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The optional is dereferenced directly; this caption is one DispatchKindTest shows to
    // resolve, to the LIB kind.
    const DispatchKind testPapers = *DispatchKind::forMenuCaption(QStringLiteral("派送測驗試卷"));
    AppContext context;
    ScriptedDialogs dialogs;
    FakeConnections connections;
    FakeChooser chooser;
    FakePresenter presenter;
    QTemporaryDir files;
    std::unique_ptr<DispatchCommand> command;
};
} // namespace

TEST(DispatchKindTest, MenuCaptionsGiveKindPatternAndLabel) {
    struct Case {
        const char* caption;
        const char* kind;
        const char* pattern;
        const char* label;
    };
    const Case cases[] = {{"派送測驗試卷", "LIB", "*.LIB", "測驗試卷"},
                          {"派送自建題庫", "CUS", "*.CUS", "自建題庫"},
                          {"派送成績總表", "RPT", "*.RPT", "成績總表"},
                          {"派送一般檔案", "", "*.*", "一般檔案"}};
    for (const Case& c : cases) {
        const auto kind = DispatchKind::forMenuCaption(QString::fromUtf8(c.caption));
        ASSERT_TRUE(kind.has_value()) << c.caption;
        EXPECT_EQ(kind->kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(kind->pattern, QString::fromUtf8(c.pattern));
        EXPECT_EQ(kind->label, QString::fromUtf8(c.label));
    }
    // A caption outside the known four, such as the bare prefix, yields no kind at all rather than
    // the general-file kind.
    EXPECT_FALSE(DispatchKind::forMenuCaption(QStringLiteral("派送")).has_value());
}

// Every way the command stops before sending, with the message the teacher sees.
TEST_F(DispatchCommandTest, StopsBeforeSendingWithItsReason) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // The answer to the overwrite question; none when it is not asked.
        std::optional<bool> confirm;
        QString text;
        QString title;
        bool chooserAsked;
    };
    const QString ip = QStringLiteral("127.0.0.2");
    // The checks run in this order: no rows at all, then no selected row, then the overwrite
    // question, then whether any selected PC is connected and at the main module, and only then
    // the chooser. For example, in "not at the main screen" the unselected .3 is connected, so the
    // connected count is 1 and the run fails on finding no sendable PC. In "nobody connected" the
    // count is 0, which gives the no-connection text instead.
    const Case cases[] = {
        {"no student PCs", [] {}, std::nullopt, QStringLiteral("系統沒有偵測到任何學生電腦資料"),
         QStringLiteral("系統訊息"), false},
        {"none selected", [&] { addPc(ip, false); }, std::nullopt,
         QStringLiteral("您尚未選取任何學生電腦資料"), QStringLiteral("系統訊息"), false},
        {"teacher says no", [&] { addPc(ip, true); }, false, QString(), QString(), false},
        {"not at the main screen",
         [&] {
             addPc(ip, true, QStringLiteral("測驗中"));
             addPc(QStringLiteral("127.0.0.3"), false);
         },
         true, QStringLiteral("派送已中止，沒有學生可派送檔案或學生沒有開啟主程式"), kTitle, false},
        {"selected PC not connected",
         [&] {
             addPc(ip, true, kMain, false);
             addPc(QStringLiteral("127.0.0.3"), false);
         },
         true, QStringLiteral("派送已中止，沒有學生可派送檔案或學生沒有開啟主程式"), kTitle, false},
        {"nobody connected", [&] { addPc(ip, true, kMain, false); }, true,
         QStringLiteral("沒有學生電腦連線中"), kTitle, false},
        {"selection cancelled", [&] { addPc(ip, true); }, true, QStringLiteral("派送已中止"),
         kTitle, true},
    };
    // The fixture, command and fakes are shared by every case, so the table, the connection set,
    // the dialogs and the chooser are reset before each one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Survora");
        connections.connected.clear();
        dialogs.clear();
        chooser.asked.clear();
        chooser.answer.reset();
        c.arrange();
        // Only cases that reach the overwrite question queue an answer.
        if (c.confirm)
            dialogs.answers.enqueue(*c.confirm);

        EXPECT_FALSE(command->run(testPapers));
        // An empty expected text marks the case where the teacher answers no: the question is then
        // the only dialog shown.
        if (c.text.isEmpty()) {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
        } else {
            EXPECT_EQ(dialogs.last().text, c.text);
            EXPECT_EQ(dialogs.last().title, c.title);
        }
        // Only the cancelled-selection case reaches the chooser, which shows that file selection
        // comes after every PC check.
        EXPECT_EQ(!chooser.asked.isEmpty(), c.chooserAsked);
        EXPECT_EQ(presenter.shown, 0);
    }
}

TEST_F(DispatchCommandTest, AsksBeforeOverwritingStudentFiles) {
    addPc(QStringLiteral("127.0.0.2"), true);
    // Answering no ends the run, so the question is the only dialog and its title and wording can
    // be checked alone.
    dialogs.answers.enqueue(false);
    command->run(testPapers);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("系統提示"));
    EXPECT_TRUE(
        dialogs.shown[0].text.contains(QStringLiteral("若學生端有相同的檔案，則系統將會自動覆蓋")));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("請問是否繼續操作")));
}

// One PC at a time: the refused PC gets its own message and error-log record, the dispatch goes
// on, and the end message names it. Only PCs at their main screen are sent to.
TEST_F(DispatchCommandTest, OneAtATimeReportsEachFailedPcAndGoesOn) {
    FakeClassroom room;
    // Four PCs at .2 to .5 with .2 refusing connections. One-at-a-time sending makes the refusal
    // show its own box. .4 sits at another module and .5 is unselected, so only .2 and .3 are
    // contacted, and only .3 receives the paper.
    ASSERT_TRUE(room.open(2, 4, {}, {2}));
    context.settings.studentPort = room.port();
    context.settings.dispatchParallel = 1;
    addPc(room.address(2), true);
    addPc(room.address(3), true);
    addPc(room.address(4), true, QStringLiteral("打字練習"));
    addPc(room.address(5), false);
    dialogs.answers.enqueue(true);
    chooser.answer = QStringList{paper()};
    QSignalSpy changed(command.get(), &DispatchCommand::survoraChanged);

    ASSERT_TRUE(runToEnd(testPapers));

    EXPECT_EQ(chooser.asked.size(), 1);
    EXPECT_EQ(chooser.asked[0].pattern, QStringLiteral("*.LIB"));
    EXPECT_EQ(presenter.shown, 1);
    // The three dialogs are the overwrite question, the per-PC message for .2, and the end summary
    // naming .2.
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[1].text, DispatchCommand::connectionClosedMessage(room.address(2)));
    EXPECT_EQ(dialogs.shown[1].text,
              QStringLiteral("學生電腦 IP=127.0.0.2 連線已關閉，無法派送給該位學生\r\n"
                             "系統將繼續派送給下一位學生\r\n稍候請再單獨選擇該位學生進行派送。"));
    EXPECT_EQ(dialogs.shown[1].title, QStringLiteral("系統訊息"));
    EXPECT_TRUE(dialogs.shown[2].text.startsWith(QStringLiteral("派送完畢")));
    EXPECT_TRUE(dialogs.shown[2].text.contains(room.address(2)));
    EXPECT_EQ(dialogs.shown[2].title, kTitle);

    ASSERT_EQ(room.pc(3)->files.size(), 1);
    EXPECT_EQ(room.pc(3)->files[0].bytes, QByteArray("paper"));
    EXPECT_EQ(room.pc(4)->connections, 0);
    EXPECT_EQ(room.pc(5)->connections, 0);
    // After a completed run no row stays selected, not even the failed .2; a cancelled run keeps
    // the selection instead.
    EXPECT_EQ(count("SELECT * FROM Survora WHERE Selected = 1"), 0);
    EXPECT_GE(changed.count(), 1);
    // The refused PC is written to the error log under its module tag together with its address.
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("錯誤模組：Wsk2_err")));
    EXPECT_TRUE(log.contains(room.address(2)));
}

// In parallel no box is shown per PC; the one end message lists every failed PC.
TEST_F(DispatchCommandTest, ParallelListsFailedPcsOnceAtTheEnd) {
    FakeClassroom room;
    // Five PCs at .2 to .6 with .3 and .5 refusing; a limit of 8 exceeds the count, so all are
    // contacted together and only the question and the summary are shown.
    ASSERT_TRUE(room.open(2, 5, {}, {3, 5}));
    context.settings.studentPort = room.port();
    context.settings.dispatchParallel = 8;
    for (const QString& ip : room.addresses())
        addPc(ip, true);
    dialogs.answers.enqueue(true);
    chooser.answer = QStringList{paper()};

    ASSERT_TRUE(runToEnd(testPapers));

    ASSERT_EQ(dialogs.shown.size(), 2);
    const QString summary = dialogs.shown[1].text;
    EXPECT_TRUE(summary.startsWith(QStringLiteral("派送完畢")));
    EXPECT_TRUE(summary.contains(room.address(3)));
    EXPECT_TRUE(summary.contains(room.address(5)));
    EXPECT_FALSE(summary.contains(room.address(2)));
    for (int octet : {2, 4, 6})
        EXPECT_EQ(room.pc(octet)->files.size(), 1) << octet;
    // The error log gets one record per failed PC, so two here.
    EXPECT_EQ(errorLog().count(QStringLiteral("錯誤模組：Wsk2_err")), 2);
}

TEST_F(DispatchCommandTest, EverySendSucceedingEndsWithDone) {
    FakeClassroom room;
    // Settings keep their default parallel limit; with no failures the end text is exactly the
    // done text with nothing appended.
    ASSERT_TRUE(room.open(2, 2));
    context.settings.studentPort = room.port();
    for (const QString& ip : room.addresses())
        addPc(ip, true);
    dialogs.answers.enqueue(true);
    chooser.answer = QStringList{paper()};
    ASSERT_TRUE(runToEnd(testPapers));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("派送完畢"));
    EXPECT_EQ(dialogs.last().title, kTitle);
    EXPECT_TRUE(errorLog().isEmpty());
}

// Stopping midway sends nothing more, keeps the teacher's selection and says so.
TEST_F(DispatchCommandTest, StoppedDispatchKeepsTheSelection) {
    FakeClassroom room;
    // The silent .2 never replies, so the one-at-a-time run stays on its first send, under the
    // 10-second reply time-out set in SetUp, until the cancel lands.
    ASSERT_TRUE(room.open(2, 2, {{2, FakeReceiver::Behaviour::Silent}}));
    context.settings.studentPort = room.port();
    context.settings.dispatchParallel = 1;
    for (const QString& ip : room.addresses())
        addPc(ip, true);
    dialogs.answers.enqueue(true);
    chooser.answer = QStringList{paper()};
    QSignalSpy finished(command.get(), &DispatchCommand::finished);
    ASSERT_TRUE(command->run(testPapers));
    ASSERT_TRUE(QTest::qWaitFor([&] { return room.pc(2)->connections == 1; }, 5000));
    // The cancel emits finished before it returns, since the count is checked without waiting.
    command->currentRun()->cancel();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("派送已中止"));
    // Both rows are still selected, unlike after a run that completes.
    EXPECT_EQ(count("SELECT * FROM Survora WHERE Selected = 1"), 2);
    EXPECT_EQ(room.pc(3)->connections, 0);
    EXPECT_FALSE(command->isRunning());
}

TEST_F(DispatchCommandTest, UnreadableFileStopsBeforeAnyPcIsContacted) {
    addPc(QStringLiteral("127.0.0.2"), true);
    dialogs.answers.enqueue(true);
    // The missing file is only detected after the question and the chooser, but before the
    // presenter or any PC is reached; the message names the file.
    chooser.answer = QStringList{QDir(files.path()).filePath("missing.LIB")};
    EXPECT_FALSE(command->run(testPapers));
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("missing.LIB")));
    EXPECT_EQ(presenter.shown, 0);
}
