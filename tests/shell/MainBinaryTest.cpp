/*
 * Runs the built program as a separate process and checks what it prints, the exit code it returns
 * and what it leaves in its data folder. The helpers start the binary at the path the build
 * supplies, with or without a display in its environment, and read back the lock file and other
 * files the program writes. Each test gets its own temporary data folder from the fixture, and
 * most first create the database with --init-db, because a normal start without one fails. The
 * codes checked here are 0 for success, 1 for refused input and 2 for a failed start-up.
 */
#include "logic/shell/MenuCommands.h"
#include "logic/shell/StartupSequence.h"
#include "store/Database.h"

#include "ProgramRun.h"
#include "UnwritableFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

// The built program, started as a separate process the way a teacher, a script or CI starts it.
namespace {
using programrun::environment;
using programrun::Finished;

// Returns as soon as the process is launched; the caller waits for it to start or for its output.
// With display false the environment from programrun::environment offers no display, as the
// headless tests rely on.
void start(QProcess& process, const QStringList& arguments, bool display = true) {
    process.setProcessEnvironment(environment(display));
    process.start(QStringLiteral(SCORE_MONITOR_BIN), arguments);
}

// Blocks until the program ends; the returned Finished carries the finished and crashed flags, the
// exit code and the captured standard output and error that the tests check.
Finished run(const QStringList& arguments, bool display = true) {
    return programrun::run(QStringLiteral(SCORE_MONITOR_BIN), arguments, display);
}

// The lock file sits directly in the data folder under a fixed name, so every copy started on the
// same folder looks at the same file.
QString lockPath(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("score-monitor.lock"));
}

// The process the lock file names (its first line); 0 when there is none.
qint64 lockOwner(const QString& dir) {
    // A missing file, an empty first line or one that is not a number all give 0, because
    // toLongLong returns 0 when it cannot convert.
    QFile file(lockPath(dir));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // ASSERT_TRUE in a void helper returns only from this helper: the failure is recorded, but the
    // calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable or missing file reads as an empty array, so comparing contents also covers a
    // file that has vanished.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class MainBinaryTest : public ::testing::Test {
protected:
    // A folder that could not be made stops the test here, before any run could write somewhere
    // unexpected.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString dir() const { return m_dir.path(); }
    // A new list on each call, so callers can append further options with << without touching the
    // fixture.
    QStringList dataDir() const { return {QStringLiteral("--data-dir"), dir()}; }
    void createDatabase() {
        // No display is needed to create the database; on failure the program's standard error is
        // shown with the assertion.
        const Finished init = run(dataDir() << QStringLiteral("--init-db"), false);
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(MainBinaryTest, InitDbCreatesTheDatabaseThenRefusesToOverwriteIt) {
    const Finished first = run(dataDir() << QStringLiteral("--init-db"), false);
    ASSERT_TRUE(first.finished);
    EXPECT_FALSE(first.crashed);
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(Database::filePath(dir()))) << first.out.toStdString();
    ASSERT_TRUE(QFile::exists(Database::filePath(dir())));
    // The bytes are kept so the second run can be shown to leave the file exactly as it was.
    const QByteArray before = readFile(Database::filePath(dir()));

    const Finished second = run(dataDir() << QStringLiteral("--init-db"), false);
    // Refusing an existing database is treated as refused input, code 1, not as a start-up
    // failure.
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("已存在"))) << second.err.toStdString();
    EXPECT_EQ(readFile(Database::filePath(dir())), before);
}

TEST_F(MainBinaryTest, HelpVersionAndUsageErrorsNeedNoDisplay) {
    const struct {
        QStringList arguments;
        int exitCode;
        bool onStandardOutput;
        QString contains;
    } cases[] = {
        {{QStringLiteral("--help")}, 0, true, QStringLiteral("--init-db")},
        {{QStringLiteral("--help")}, 0, true, QStringLiteral("用法：")},
        {{QStringLiteral("--version")}, 0, true, QStringLiteral(SCORE_MONITOR_VERSION)},
        {{QStringLiteral("--bogus")}, 1, false, QStringLiteral("不明的選項：--bogus")},
        {{QStringLiteral("stray")}, 1, false, QStringLiteral("stray")},
        {{QStringLiteral("--data-dir=")}, 1, false, QStringLiteral("--data-dir")},
        {{QStringLiteral("--data-dir")}, 1, false, QStringLiteral("需要一個值")},
    };
    // Every case runs without a display, which shows that these options end before anything needs
    // the windowing system.
    for (const auto& test : cases) {
        // Labels any failure inside the loop with the arguments of the case being run.
        SCOPED_TRACE(test.arguments.join(QLatin1Char(' ')).toStdString());
        const Finished result = run(test.arguments, false);
        ASSERT_TRUE(result.finished);
        EXPECT_FALSE(result.crashed) << result.err.toStdString();
        EXPECT_EQ(result.exitCode, test.exitCode);
        // Help and version are expected on standard output; refusals are expected on standard
        // error.
        EXPECT_TRUE((test.onStandardOutput ? result.out : result.err).contains(test.contains))
            << result.out.toStdString() << result.err.toStdString();
        // The program speaks one language, the parser's English included.
        for (const char* english : {"Usage:", "Options:", "Unknown option", "Missing value"})
            EXPECT_FALSE((result.out + result.err).contains(QLatin1String(english))) << english;
    }
}

// Options that only inform create nothing, and a start without any display says so on the
// terminal instead of aborting in the windowing system.
TEST_F(MainBinaryTest, InformingOptionsCreateNothingAndNoDisplayIsExplained) {
    // The folder is only named, never created, so its absence afterwards shows that nothing was
    // written.
    const QString folder = QDir(dir()).filePath(QStringLiteral("fresh"));
    for (const char* option : {"--help", "--version"}) {
        const Finished result = run({QStringLiteral("--data-dir"), folder, QLatin1String(option)});
        EXPECT_EQ(result.exitCode, 0) << option;
    }
    EXPECT_FALSE(QFileInfo::exists(folder));

    createDatabase();
    // The database exists, so the only thing missing for this start is the display, and the run
    // must end with code 2 rather than a crash.
    const Finished headless = run(dataDir(), false);
    ASSERT_TRUE(headless.finished);
    EXPECT_FALSE(headless.crashed);
    EXPECT_EQ(headless.exitCode, 2);
    EXPECT_TRUE(headless.err.contains(QStringLiteral("找不到顯示器")))
        << headless.err.toStdString();
    EXPECT_FALSE(headless.err.contains(QStringLiteral("XDG_RUNTIME_DIR")));
}

// A platform asked for by name whose display is not there is explained too: Qt would abort.
TEST_F(MainBinaryTest, AnX11PlatformWithoutADisplayIsExplained) {
    createDatabase();
    QProcess program;
    QProcessEnvironment env = environment(false);
    // Naming the xcb platform while the environment has no display makes the platform plugin
    // itself unable to connect.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(SCORE_MONITOR_BIN), dataDir());
    // Waits up to a minute; a program stuck waiting makes this assertion fail instead of hanging
    // the suite.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QString said = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("找不到顯示器"))) << said.toStdString();
    // The explanation names the requested platform, so the terminal line says which platform could
    // not start.
    EXPECT_TRUE(said.contains(QStringLiteral("xcb"))) << said.toStdString();
}

TEST_F(MainBinaryTest, StartUpFailuresEndWithAMessageAndCode2) {
    // The same message is expected for both a missing file and a file that is not a database.
    const QString missing = QStringLiteral("Zovidizi.rer找不到或已損毀，請重新安裝系統");
    const struct {
        const char* label;
        std::function<void()> prepare;
        QString message;
        QString terminalLine; // names the path and the fix
    } cases[] = {
        {"no database", [] {}, missing, QStringLiteral("--init-db")},
        {"not a database",
         [&] { writeFile(Database::filePath(dir()), QByteArray("PK\x03\x04 not sqlite at all")); },
         missing, Database::filePath(dir())},
        {"bad setting",
         [&] {
             createDatabase();
             // A negative settle time must be rejected at start-up, with the key in the message
             // and the settings file named on the terminal line.
             writeFile(QDir(dir()).filePath(QStringLiteral("score-monitor.ini")),
                       "[network]\nsettleMs=-5\n");
         },
         QStringLiteral("network/settleMs"), QStringLiteral("score-monitor.ini")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // Each case starts from a folder with neither database nor settings file, so files left by
        // an earlier case cannot change the outcome.
        QFile::remove(Database::filePath(dir()));
        QFile::remove(QDir(dir()).filePath(QStringLiteral("score-monitor.ini")));
        test.prepare();
        // Run with a display offered, so that the failure comes from the program's own start-up
        // checks.
        const Finished result = run(dataDir());
        ASSERT_TRUE(result.finished);
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(test.message)) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(test.terminalLine)) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains(QStringLiteral("XDG_RUNTIME_DIR")));
    }
}

TEST_F(MainBinaryTest, UnwritableDataFolderEndsWithAMessageAndCode2) {
    createDatabase();
    // The database is made before the folder loses write permission, so the failure can only be
    // about writing to the folder.
    UnwritableFolder unwritable(dir());
    // Where permissions do not take effect the condition cannot be set up, and the test is skipped
    // instead of failing.
    if (!unwritable.isUnwritable())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    const Finished result = run(dataDir());
    ASSERT_TRUE(result.finished);
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("無法寫入"))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(dir()));
}

TEST_F(MainBinaryTest, UnknownOpenNameIsRefusedWithTheKnownNames) {
    createDatabase();
    // An unknown name for --open is refused input, code 1, and the message lists the names that
    // are accepted.
    const Finished result = run(dataDir() << QStringLiteral("--open") << QStringLiteral("nosuch"));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("nosuch"))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("可用的名稱")));
    EXPECT_EQ(lockOwner(dir()), 0); // refused before start-up took the folder
}

TEST_F(MainBinaryTest, SecondCopyIsRefusedWhileTheFirstRunsAndAllowedAfterItDies) {
    createDatabase();
    QProcess first;
    QByteArray firstOutput;
    // Standard error is collected as it arrives, because the ready line has to be seen while the
    // process is still running.
    QObject::connect(&first, &QProcess::readyReadStandardError,
                     [&] { firstOutput += first.readAllStandardError(); });
    start(first, dataDir());
    ASSERT_TRUE(first.waitForStarted(30000));
    // qWaitFor keeps the event loop turning, which delivers the readyRead signal the collector
    // above depends on; it gives up after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstOutput.contains("已就緒"); }, 30000))
        << firstOutput.toStdString();
    // Up with its background picture found next to the program, holding the lock.
    EXPECT_FALSE(firstOutput.contains("找不到系統底圖")) << firstOutput.toStdString();
    // The lock file's first line holds the process id of the copy that owns the folder.
    EXPECT_EQ(lockOwner(dir()), first.processId());

    // A second copy on the same folder ends with code 2, while the first keeps running and keeps
    // the lock.
    const Finished second = run(dataDir());
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_TRUE(second.err.contains(QStringLiteral("QMX網路成績監控程式已在執行中...")))
        << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(dir())) << "the terminal line names the folder in use";
    EXPECT_TRUE(second.err.contains(QStringLiteral("系統重複執行")));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(lockOwner(dir()), first.processId());

    // A copy that dies without cleaning up leaves its lock behind; the next start takes it over.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(30000));
    // A killed process does not remove its lock file, so the file is still there when the third
    // copy starts.
    EXPECT_TRUE(QFile::exists(lockPath(dir())));
    QProcess third;
    start(third, dataDir());
    ASSERT_TRUE(third.waitForStarted(30000));
    // The third copy takes over the lock left behind, which shows up as the lock file naming its
    // own process id.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lockOwner(dir()) == third.processId(); }, 30000))
        << third.readAllStandardError().toStdString();
    EXPECT_EQ(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished(30000);
    // The output of the third copy must not include the duplicate-start message, so the stale lock
    // was not taken for a running copy.
    EXPECT_FALSE(third.readAllStandardError().contains("系統重複執行"));
}

// On the virtual screen scripts/run starts where there is no display, nobody can click a dialog:
// a start-up failure writes its line and ends the program, as it does offscreen, and the error
// log keeps it. (A dialog there waited for ever.)
TEST_F(MainBinaryTest, OnAVirtualScreenAStartUpFailureEndsWithItsLine) {
    // The wrapper script needs Xvfb to provide the virtual screen; without it the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb on this machine";
    createDatabase();
    QProcess first;
    QByteArray firstSaid;
    QObject::connect(&first, &QProcess::readyReadStandardError,
                     [&] { firstSaid += first.readAllStandardError(); });
    start(first, dataDir());
    // The first copy holds the test folder, so the "a second copy" case below finds its lock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstSaid.contains("已就緒"); }, 30000))
        << firstSaid.toStdString();

    // A folder whose database file exists but holds no database.
    QTemporaryDir damaged;
    writeFile(Database::filePath(damaged.path()), QByteArray("not a database"));
    // A folder with a fresh database in which no class has been created yet.
    QTemporaryDir noClass;
    ASSERT_EQ(
        run({QStringLiteral("--data-dir"), noClass.path(), QStringLiteral("--init-db")}, false)
            .exitCode,
        0);
    const struct {
        const char* label;
        QString folder;
        QStringList arguments;
        int exitCode;
        QString line;
    } cases[] = {
        {"a second copy", dir(), {}, 2, StartupSequence::duplicateMessage()},
        {"a damaged database", damaged.path(), {}, 2, Database::missingMessage()},
        {"--open oa-collection without a class",
         noClass.path(),
         {QStringLiteral("--open"), QStringLiteral("oa-collection")},
         1,
         MenuCommands::noClassMessage()},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        QElapsedTimer clock;
        clock.start();
        // Without a display, as scripts/run finds it; a program that waits is killed after a
        // minute and fails here.
        const Finished result =
            programrun::run(QStringLiteral(SCORE_MONITOR_VIRTUAL_SCREEN_SCRIPT),
                            QStringList{QStringLiteral(SCORE_MONITOR_BIN),
                                        QStringLiteral("--data-dir"), test.folder} +
                                test.arguments);
        // Prints how long each case took, so a start that waits before ending shows up in the log
        // even when it passes.
        std::cout << test.label << ": ended after " << clock.elapsed() << " ms" << std::endl;
        ASSERT_TRUE(result.finished) << result.err.toStdString();
        EXPECT_EQ(result.exitCode, test.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(test.line)) << result.err.toStdString();
    }
    // The log of the folder keeps why the second copy did not start.
    EXPECT_TRUE(QString::fromUtf8(readFile(QDir(dir()).filePath(QStringLiteral("KeyinErrMsg.log"))))
                    .contains(QStringLiteral("已在這個資料夾執行中")));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(30000);
}

// The picture must be under bmp/ beside the built binary, below 300 KiB, and load as an image of
// at least 1024 by 768.
TEST(MainBinary, BackgroundPictureShipsNextToTheProgram) {
    const QString picture = QFileInfo(QStringLiteral(SCORE_MONITOR_BIN))
                                .dir()
                                .filePath(QStringLiteral("bmp/IntBG_MAX.jpg"));
    ASSERT_TRUE(QFileInfo::exists(picture));
    EXPECT_LT(QFileInfo(picture).size(), 300 * 1024);
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1024);
    EXPECT_GE(image.height(), 768);
}
