/*
 * Tests demo mode from command-line parsing, through the folder DemoMode::prepare builds, to the
 * built program run offscreen with its classroom simulator. The parsing cases check which options
 * go with --demo and which end with exit code 1. The prepare cases check the class row, the
 * question catalogue, the composed papers, the ports in score-monitor.ini and the replacement of a
 * taken port. The process cases start SCORE_MONITOR_BIN, wait for the simulator's PID on stderr,
 * watch the database or StuIP.txt for five loopback PCs, then end both processes.
 */
#include "app/DemoMode.h"
#include "app/DemoClassroom.h"
#include "logic/oa/ComposedPapers.h"
#include "logic/oa/PaperKinds.h"
#include "logic/oa/QuestionCatalogue.h"
#include "logic/shell/CommandLine.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {
// Ports set to 0: the console listens on whichever ports the system gives it and names them on
// its terminal, so tests running side by side never collide on a port.
void writePorts(const QString& folder, quint16 control = 0, quint16 files = 0, quint16 oa = 0) {
    // A fatal assertion inside a void helper returns only from the helper; the calling test
    // carries on with the failure recorded.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Same file and keys that portIn reads back. QSettings writes them out when ini is destroyed
    // at the end of the function.
    QSettings ini(QDir(folder).filePath(QStringLiteral("score-monitor.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("ports/control"), control);
    ini.setValue(QStringLiteral("ports/files"), files);
    ini.setValue(QStringLiteral("ports/oa"), oa);
}

quint16 portIn(const QString& folder, const char* key) {
    // A missing key gives an invalid QVariant whose toUInt is 0, the same as a port set to 0.
    return static_cast<quint16>(
        QSettings(QDir(folder).filePath(QStringLiteral("score-monitor.ini")), QSettings::IniFormat)
            .value(QLatin1String(key))
            .toUInt());
}

// The built program started in demo mode, offscreen, and the classroom simulator it started.
struct DemoConsole {
    QProcess process;
    QString err;
    qint64 simulator = 0;

    // Starts the program with `--demo` and `arguments`; true once it names the simulator's PID.
    bool start(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the GUI program run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SCORE_MONITOR_BIN),
                      QStringList{QStringLiteral("--demo")} + arguments);
        if (!process.waitForStarted(10000))
            return false;
        // The program reports the simulator on stderr with a full-width comma before PID. The
        // captured digits are its process id.
        const QRegularExpression started(QStringLiteral("classroom-sim，PID (\\d+)"));
        // qWaitFor keeps processing events while it polls, for up to 30 seconds. stderr arrives in
        // pieces, so err accumulates and the whole text is matched each time.
        return QTest::qWaitFor(
            [&] {
                err += QString::fromUtf8(process.readAllStandardError());
                const QRegularExpressionMatch match = started.match(err);
                // simulator stays 0 until the line appears, and a nonzero value is what ends the
                // wait.
                simulator = match.hasMatch() ? match.captured(1).toLongLong() : 0;
                return simulator != 0;
            },
            30000);
    }

    // Ends the program as the teacher would; true once it and the simulator are gone.
    bool endWithSimulator() {
        // terminate sends SIGTERM, so the program can shut down in order rather than being killed.
        process.terminate();
        const bool ended = process.waitForFinished(15000);
        // The simulator is not this process's child, so its end is watched through its /proc
        // entry.
        const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(simulator);
        // Both conditions must hold: the /proc check passes within 15 seconds, and the program
        // finished within its own 15 seconds.
        return QTest::qWaitFor(
                   [&] { return !QFile::exists(cmdline) || QFile(cmdline).size() == 0; }, 15000) &&
               ended;
    }
};
} // namespace

TEST(DemoCommandLine, DemoUsesItsOwnFolderAndOpensTheMonitor) {
    // With --demo, --data-dir gets a demo subfolder appended, and the monitor window is the one
    // opened.
    const CommandLine::Result demo =
        CommandLine::parse({QStringLiteral("score-monitor"), QStringLiteral("--demo"),
                            QStringLiteral("--data-dir"), QStringLiteral("/tmp/school")},
                           QString());
    EXPECT_EQ(demo.action, CommandLine::Action::Run);
    EXPECT_TRUE(demo.demo);
    EXPECT_EQ(demo.dataDir, QStringLiteral("/tmp/school/demo"));
    EXPECT_EQ(demo.openName, QStringLiteral("monitor"));
    EXPECT_FALSE(CommandLine::parse({QStringLiteral("score-monitor")}, QString()).demo);
    // Each of these options is refused next to --demo, with exit code 1.
    for (const char* other : {"--init-db", "--open=classes"}) {
        const CommandLine::Result refused = CommandLine::parse(
            {QStringLiteral("score-monitor"), QStringLiteral("--demo"), QLatin1String(other)},
            QString());
        EXPECT_EQ(refused.action, CommandLine::Action::Exit) << other;
        EXPECT_EQ(refused.exitCode, 1) << other;
    }
}

TEST(DemoCommandLine, DemoOaOpensTheDispatchConsole) {
    // The mode may be a separate word or joined with '='; both forms must parse alike.
    for (const QStringList& demo : {QStringList{QStringLiteral("--demo"), QStringLiteral("oa")},
                                    QStringList{QStringLiteral("--demo=oa")}}) {
        SCOPED_TRACE(demo.join(u' ').toStdString());
        const CommandLine::Result result = CommandLine::parse(
            QStringList{QStringLiteral("score-monitor")} + demo +
                QStringList{QStringLiteral("--data-dir"), QStringLiteral("/tmp/school")},
            QString());
        EXPECT_EQ(result.action, CommandLine::Action::Run) << result.error.toStdString();
        EXPECT_TRUE(result.demo);
        EXPECT_TRUE(result.officeDemo);
        EXPECT_EQ(result.dataDir, QStringLiteral("/tmp/school/demo"));
        EXPECT_EQ(result.openName, QStringLiteral("oa-dispatch"));
    }
    // Plain --demo is the classroom demo, not the office one.
    EXPECT_FALSE(
        CommandLine::parse({QStringLiteral("score-monitor"), QStringLiteral("--demo")}, QString())
            .officeDemo);
    // An explicit --open is refused with the oa demo as well.
    const CommandLine::Result refused = CommandLine::parse(
        {QStringLiteral("score-monitor"), QStringLiteral("--demo"), QStringLiteral("oa"),
         QStringLiteral("--open"), QStringLiteral("classes")},
        QString());
    EXPECT_EQ(refused.action, CommandLine::Action::Exit);
    // An unknown mode word such as typing is refused rather than passed on.
    const CommandLine::Result unknown = CommandLine::parse(
        {QStringLiteral("score-monitor"), QStringLiteral("--demo"), QStringLiteral("typing")},
        QString());
    EXPECT_EQ(unknown.action, CommandLine::Action::Exit);
}

TEST(DemoCommandLine, ScreenshotsComeOnlyWithTheDemoIntoAFolderOfTheirOwn) {
    const CommandLine::Result shots = CommandLine::parse(
        {QStringLiteral("score-monitor"), QStringLiteral("--demo"), QStringLiteral("--screenshot"),
         QStringLiteral("pictures/"), QStringLiteral("--data-dir"), QStringLiteral("/tmp/school")},
        QString());
    EXPECT_EQ(shots.action, CommandLine::Action::Run);
    EXPECT_TRUE(shots.demo);
    // A relative folder is resolved against the current directory, and its trailing slash is
    // dropped.
    EXPECT_EQ(shots.screenshotDir, QDir::current().filePath(QStringLiteral("pictures")));
    EXPECT_TRUE(
        CommandLine::parse({QStringLiteral("score-monitor"), QStringLiteral("--demo")}, QString())
            .screenshotDir.isEmpty());
    // Refused: screenshots without --demo, a blank or missing folder, and screenshots in the oa
    // demo. Each error names the option.
    const QList<QStringList> refused = {
        {QStringLiteral("--screenshot"), QStringLiteral("/tmp/pictures")},
        {QStringLiteral("--demo"), QStringLiteral("--screenshot"), QStringLiteral(" ")},
        {QStringLiteral("--demo"), QStringLiteral("--screenshot")},
        {QStringLiteral("--demo"), QStringLiteral("oa"), QStringLiteral("--screenshot"),
         QStringLiteral("/tmp/pictures")},
    };
    for (const QStringList& arguments : refused) {
        const CommandLine::Result result =
            CommandLine::parse(QStringList{QStringLiteral("score-monitor")} + arguments, QString());
        EXPECT_EQ(result.action, CommandLine::Action::Exit) << arguments.join(u' ').toStdString();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.error.contains(QStringLiteral("--screenshot")))
            << result.error.toStdString();
    }
}

TEST(DemoMode, PreparesADatabaseTheClassAndCommentedSettings) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    Failure failure = DemoMode::prepare(folder);
    // The message after << is built only when the assertion fails, so failure is dereferenced only
    // when it holds one.
    ASSERT_FALSE(failure) << failure->toStdString();
    // The queries below pass no connection, so they run on the default one that Database::open
    // must have opened.
    ASSERT_EQ(Database::open(folder), Database::OpenResult::Ok);
    {
        // The class of the simulated students, so the windows that collect by class open.
        QSqlQuery classes(QStringLiteral("SELECT ClassName, Teacher, IsVisable FROM "
                                         "RemotClassTable"));
        ASSERT_TRUE(classes.next());
        EXPECT_EQ(classes.value(0).toString(), QStringLiteral("資訊一甲"));
        EXPECT_EQ(classes.value(1).toString(), QStringLiteral("管理者"));
        EXPECT_EQ(classes.value(2).toString(), QStringLiteral("是"));
        EXPECT_FALSE(classes.next());
    }
    Database::close();
    // The settings file carries its comments and the demo's three ports.
    QFile ini(QDir(folder).filePath(QStringLiteral("score-monitor.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // A commented-out key can only be there if the file was written as text, since QSettings
    // itself writes no comments.
    EXPECT_TRUE(text.contains(QStringLiteral(";settleMs=25"))) << text.toStdString();
    // A fresh folder gets real ports above 1024, with control and files distinct.
    for (const char* key : {"ports/control", "ports/files", "ports/oa"})
        EXPECT_GT(portIn(folder, key), 1024) << key;
    EXPECT_NE(portIn(folder, "ports/control"), portIn(folder, "ports/files"));

    // A second run keeps the database and adds no second class; ports set to 0 stay 0.
    writePorts(folder);
    failure = DemoMode::prepare(folder);
    ASSERT_FALSE(failure) << failure->toStdString();
    for (const char* key : {"ports/control", "ports/files", "ports/oa"})
        EXPECT_EQ(portIn(folder, key), 0) << key;
    ASSERT_EQ(Database::open(folder), Database::OpenResult::Ok);
    QSqlQuery count(QStringLiteral("SELECT count(*) FROM RemotClassTable"));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 1);
    Database::close();
}

TEST(DemoMode, TheDemoDatabaseHoldsACatalogueAndTwoPapersComposedFromIt) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    writePorts(folder);
    const Failure failure = DemoMode::prepare(folder);
    ASSERT_FALSE(failure) << failure->toStdString();
    ASSERT_EQ(Database::open(folder), Database::OpenResult::Ok);
    QStringList listed;
    // Every paper kind needs at least three catalogue entries. listed gathers them all so the
    // papers' items can be checked against them.
    for (const PaperKind& kind : PaperKind::all()) {
        const QStringList entries = QuestionCatalogue::entries(kind.name);
        EXPECT_GE(entries.size(), 3) << kind.name.toStdString();
        listed += entries;
    }
    const QList<ComposedPapers::Paper> papers = ComposedPapers::all();
    ASSERT_EQ(papers.size(), 2);
    for (const ComposedPapers::Paper& paper : papers) {
        SCOPED_TRACE(paper.caption.toStdString());
        // find must succeed for each paper's kind, since its result is dereferenced.
        EXPECT_TRUE(paper.caption.startsWith(PaperKind::find(paper.kind)->prefix));
        // fileNum, fileNo and score are parallel lists for one paper: they have the same length,
        // and the scores add up to 100.
        const QStringList entries = ComposedPapers::items(paper.fileNum);
        EXPECT_EQ(ComposedPapers::items(paper.fileNo).size(), entries.size());
        EXPECT_EQ(ComposedPapers::items(paper.score).size(), entries.size());
        int total = 0;
        for (const QString& score : ComposedPapers::items(paper.score))
            total += score.toInt();
        EXPECT_EQ(total, 100);
        for (const QString& entry : entries)
            EXPECT_TRUE(listed.contains(entry)) << entry.toStdString();
    }
    Database::close();
}

TEST(DemoMode, ATakenPortIsReplaced) {
    QTemporaryDir dir;
    QTcpServer taken;
    // Port 0 lets the system pick a free port. Holding it here and writing it as the control port
    // forces prepare to choose another nonzero one.
    ASSERT_TRUE(taken.listen(QHostAddress(QHostAddress::LocalHost), 0));
    writePorts(dir.path(), taken.serverPort());
    const Failure failure = DemoMode::prepare(dir.path());
    ASSERT_FALSE(failure) << failure->toStdString();
    const quint16 control = portIn(dir.path(), "ports/control");
    EXPECT_NE(control, 0);
    EXPECT_NE(control, taken.serverPort());
}

TEST(DemoMode, FindsTheSimulatorInstalledOrInTheBuildTree) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("build/src/app"));
    ASSERT_TRUE(QDir().mkpath(program));
    // Nothing in place yet, so the path is empty.
    EXPECT_TRUE(DemoMode::simulatorPath(program).isEmpty());
    const auto makeExecutable = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    // In a build tree the simulator sits at build/tools/classroom-sim, two levels up from the
    // program folder build/src/app.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("build/tools/classroom-sim"))));
    makeExecutable(dir.filePath(QStringLiteral("build/tools/classroom-sim/classroom-sim")));
    // simulatorPath returns a canonical path, so the expected one is canonicalised too.
    EXPECT_EQ(DemoMode::simulatorPath(program),
              QDir(dir.filePath(QStringLiteral("build/tools/classroom-sim/classroom-sim")))
                  .canonicalPath());
    // Once a simulator sits next to the program, that one is returned instead of the build-tree
    // one.
    makeExecutable(QDir(program).filePath(QStringLiteral("classroom-sim")));
    EXPECT_EQ(DemoMode::simulatorPath(program),
              QDir(QDir(program).filePath(QStringLiteral("classroom-sim"))).canonicalPath());

    // Installed: /usr/bin/score-monitor and /usr/lib/score-monitor/classroom-sim.
    const QString bin = dir.filePath(QStringLiteral("usr/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("usr/lib/score-monitor"))));
    // The lib folder exists but is empty, so nothing is found yet.
    EXPECT_TRUE(DemoMode::simulatorPath(bin).isEmpty());
    makeExecutable(dir.filePath(QStringLiteral("usr/lib/score-monitor/classroom-sim")));
    EXPECT_EQ(
        DemoMode::simulatorPath(bin),
        QDir(dir.filePath(QStringLiteral("usr/lib/score-monitor/classroom-sim"))).canonicalPath());
}

// The built program in demo mode: the simulated PCs log in, and they end with the console.
TEST(DemoMode, TheProgramRunsAClassroomThatEndsWithIt) {
    QTemporaryDir dir;
    // Ports set to 0 in the demo folder before the program prepares it, so parallel runs take
    // system-chosen ports.
    writePorts(dir.filePath(QStringLiteral("demo")));
    DemoConsole console;
    ASSERT_TRUE(console.start({QStringLiteral("--data-dir"), dir.path()}))
        << console.err.toStdString();

    {
        // A separately named connection lets this test read the demo database without touching any
        // default connection, and removeDatabase drops it afterwards.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo-check"));
        db.setDatabaseName(Database::filePath(dir.filePath(QStringLiteral("demo"))));
        ASSERT_TRUE(db.open());
        // A simulated PC counts once its Survora row holds a name other than the not-logged-in
        // text and a loopback address. A failed query counts 0.
        const auto loggedIn = [&db] {
            QSqlQuery query(db);
            return query.exec(QStringLiteral("SELECT count(*) FROM Survora WHERE StuName <> "
                                             "'尚未登入' AND IP_ADD LIKE '127.0.0.%'")) &&
                           query.next()
                       ? query.value(0).toInt()
                       : 0;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return loggedIn() >= 5; }, 30000));
        db.close();
    }
    // Called after the block, so db and its queries are already gone; Qt warns when a connection
    // is removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("demo-check"));

    EXPECT_TRUE(console.endWithSimulator());
}

// The office-test demo: the simulated PCs connect to the dispatch console, which lists them in
// StuIP.txt every ten seconds; they end with the console.
TEST(DemoMode, TheOfficeDemoConnectsItsPcsToTheDispatchConsole) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    writePorts(folder);
    DemoConsole console;
    ASSERT_TRUE(console.start({QStringLiteral("oa"), QStringLiteral("--data-dir"), dir.path()}))
        << console.err.toStdString();
    // The office demo reports its test PCs on stderr.
    EXPECT_TRUE(console.err.contains(QStringLiteral("OA 測驗電腦")));

    const QString list = QDir(folder).filePath(QStringLiteral("StuIP.txt"));
    // Waits up to 60 seconds, several ten-second listing periods, for five loopback addresses in
    // StuIP.txt.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(list);
            return file.open(QIODevice::ReadOnly) && file.readAll().count("127.0.0.") >= 5;
        },
        60000));

    EXPECT_TRUE(console.endWithSimulator());
}

// The classroom's end reaches the console with the simulator's exit code; the window's notice says
// whether the class handed in, what it left and how to end the demo.
TEST(DemoClassroom, ItsEndIsToldWithWhatTheClassLeft) {
    // The system's true and false exit at once with codes 0 and 1, which exercises both kinds of
    // ending without the simulator.
    const struct {
        const char* program;
        int exitCode;
        const char* says;
    } cases[] = {
        {"true", 0, "全班已繳交，28 份成績"},
        {"false", 1, "提早結束（模擬程式結束代碼 1）：已收到 28 份成績"},
    };
    for (const auto& c : cases) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        ASSERT_FALSE(program.isEmpty()) << c.program;
        DemoClassroom classroom;
        // finished carries the exit code as its first argument, read below through
        // ended.first().first().
        QSignalSpy ended(&classroom, &DemoClassroom::finished);
        const Failure failure = classroom.start(program, 16900);
        ASSERT_FALSE(failure) << failure->toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 30000)) << c.program;
        const int exitCode = ended.first().first().toInt();
        EXPECT_EQ(exitCode, c.exitCode) << c.program;
        // Example: code 0 with 28 scores says the whole class handed in 28 scores; code 1 says it
        // ended early with code 1 after 28 scores.
        const QString notice = DemoClassroom::endedNotice(exitCode, 28);
        EXPECT_TRUE(notice.contains(QString::fromUtf8(c.says))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("關閉主視窗即結束示範")))
            << notice.toStdString();
        // Taking pictures, the program ends with the demo: the notice says so, not that the
        // window stays.
        const QString last = DemoClassroom::endedNotice(exitCode, 28, true);
        EXPECT_TRUE(last.contains(QString::fromUtf8(c.says))) << last.toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("程式隨即結束"))) << last.toStdString();
        EXPECT_FALSE(last.contains(QStringLiteral("繼續操作"))) << last.toStdString();
    }
    DemoClassroom missing;
    // An empty program path fails before anything starts, and returns the not-found message as the
    // Failure.
    EXPECT_EQ(missing.start(QString(), 16900), QStringLiteral("找不到模擬教室程式 classroom-sim"));
}
