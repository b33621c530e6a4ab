#include "classroom-sim/ReturnContent.h"
#include "classroom-sim/ScenarioRunner.h"

#include "store/Database.h"

#include "ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace {

// The built console, started on a fresh data folder with its monitoring window open, and
// classrooms played against it from other loopback addresses.
class ConsoleSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.isValid());
        // What the console says is read as it comes, so its pipe never fills.
        QObject::connect(&m_console, &QProcess::readyReadStandardError,
                         [this] { m_said += QString::fromUtf8(m_console.readAllStandardError()); });

        QProcess init;
        init.start(QStringLiteral(SCORE_MONITOR_BINARY),
                   {QStringLiteral("--data-dir"), m_data.path(), QStringLiteral("--init-db")});
        ASSERT_TRUE(init.waitForFinished(30000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
        ASSERT_NO_FATAL_FAILURE(startConsole());
    }

    void TearDown() override { killConsole(); }

    // Writes the settings (the ports, then `extra`) and starts the console on the data folder
    // with its monitoring window open. Its ports are 0: it listens on ports the system gives it,
    // which it names on its terminal, so no other test can hold them.
    void startConsole(const QByteArray& extra = QByteArray()) {
        QFile ini(QDir(m_data.path()).filePath(QStringLiteral("score-monitor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ports]\ncontrol=0\nfiles=0\noa=0\n" + extra);
        ini.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_console.setProcessEnvironment(environment);
        m_console.setWorkingDirectory(m_workingDir.path());
        m_said.clear();
        m_console.start(QStringLiteral(SCORE_MONITOR_BINARY),
                        {QStringLiteral("--data-dir"), m_data.path(), QStringLiteral("--open"),
                         QStringLiteral("monitor")});
        ASSERT_TRUE(m_console.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                m_controlPort = programrun::listenedPort(m_said, QStringLiteral("ports/control"));
                m_filesPort = programrun::listenedPort(m_said, QStringLiteral("ports/files"));
                return (m_controlPort != 0 && m_filesPort != 0) ||
                       m_console.state() == QProcess::NotRunning;
            },
            60000))
            << m_said.toStdString();
        ASSERT_NE(m_controlPort, 0) << m_said.toStdString();
        ASSERT_NE(m_filesPort, 0) << m_said.toStdString();
        ASSERT_TRUE(waitForGreeting()) << "the console never greeted on port " << m_controlPort;
    }

    // Connects as a passing PC until the console greets; it then leaves without logging in.
    bool waitForGreeting() {
        for (int attempt = 0; attempt < 300 && m_console.state() == QProcess::Running; ++attempt) {
            QTcpSocket probe;
            probe.bind(QHostAddress(QStringLiteral("127.0.0.250")), 0);
            probe.connectToHost(QHostAddress::LocalHost, m_controlPort);
            if (probe.waitForConnected(1000)) {
                QByteArray greeting;
                while (greeting.size() < 24 && probe.waitForReadyRead(2000))
                    greeting += probe.readAll();
                probe.disconnectFromHost();
                return greeting.startsWith("[ConnectionMode] Survora");
            }
            QTest::qWait(100);
        }
        return false;
    }

    // A polite stop, as when the teacher closes the console.
    void stopConsole() {
        if (m_console.state() == QProcess::NotRunning)
            return;
        m_console.terminate();
        if (!m_console.waitForFinished(10000)) {
            m_console.kill();
            m_console.waitForFinished(5000);
        }
    }

    // SIGKILL: the console gets no chance to tidy up, so what it acknowledged must already be on
    // disk.
    void killConsole() {
        if (m_console.state() == QProcess::NotRunning)
            return;
        m_console.kill();
        m_console.waitForFinished(10000);
    }

    ScenarioConfig classroom(int count) const {
        ScenarioConfig config;
        config.port = m_controlPort;
        config.count = count;
        config.updates = 5;
        return config;
    }

    // Plays the classroom; returns the exit code and keeps the drawn score of every student ID.
    int run(const ScenarioConfig& config) {
        ScenarioRunner runner(config);
        QSignalSpy finished(&runner, &ScenarioRunner::finished);
        QString error;
        EXPECT_TRUE(runner.start(&error)) << error.toStdString();
        EXPECT_TRUE(finished.count() > 0 || finished.wait(90000));
        m_report = runner.report();
        m_sentScores.clear();
        for (const SimulatedPc* pc : runner.pcs())
            if (pc->result().handedIn)
                m_sentScores[pc->profile().id] = pc->score().score;
        return finished.isEmpty() ? -1 : finished.at(0).at(0).toInt();
    }

    // The console is killed first: what it acknowledged must be on disk by then.
    std::map<QString, int> storedTestScores() {
        killConsole();
        std::map<QString, int> stored;
        EXPECT_EQ(Database::open(m_data.path()), Database::OpenResult::Ok);
        QSqlQuery query(QStringLiteral("SELECT ID, Score FROM Temp_TestScore_Collection"));
        while (query.next())
            stored[query.value(0).toString()] = query.value(1).toInt();
        Database::close();
        return stored;
    }

    struct CommandRun {
        int code = -1;
        QString out;
        QString err;
    };

    // Runs a subcommand of the program on the data folder. The test's event loop goes on
    // meanwhile, so a classroom played from here keeps handing in scores.
    CommandRun runCommand(const QStringList& arguments) {
        QProcess process;
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(SCORE_MONITOR_BINARY),
                      QStringList{QStringLiteral("--data-dir"), m_data.path()} + arguments);
        EXPECT_TRUE(finished.count() > 0 || finished.wait(60000));
        CommandRun run;
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    int count(const QString& sql) {
        killConsole();
        EXPECT_EQ(Database::open(m_data.path()), Database::OpenResult::Ok);
        QSqlQuery query(sql);
        const int rows = query.next() ? query.value(0).toInt() : -1;
        Database::close();
        return rows;
    }

    // Counts with `sql` on a connection of the test's own while the console runs, until the count
    // is `expected` (or ten seconds passed); returns the last count. The console commits the PC
    // table, volatile state, at the end of the pass it answered in: it shows a moment later.
    int countOnceItShows(const QString& sql, int expected) {
        const QString name = QStringLiteral("watch");
        int rows = -1;
        for (int attempt = 0; attempt < 200 && rows != expected; ++attempt) {
            if (attempt > 0)
                QTest::qWait(50);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(Database::filePath(m_data.path()));
                if (db.open()) {
                    QSqlQuery query(sql, db);
                    rows = query.next() ? query.value(0).toInt() : -1;
                }
            }
            QSqlDatabase::removeDatabase(name);
        }
        return rows;
    }

    QTemporaryDir m_data;
    // Where the console runs from: nothing of it belongs there.
    QTemporaryDir m_workingDir;
    quint16 m_controlPort = 0;
    quint16 m_filesPort = 0;
    QProcess m_console;
    // What the console wrote on standard error since it started.
    QString m_said;
    SimReport m_report;
    std::map<QString, int> m_sentScores;
};

TEST_F(ConsoleSessionTest, TestSessionOfFortyPcsIsStoredScoreForScore) {
    ASSERT_EQ(run(classroom(40)), 0) << m_report.toText().toStdString();
    EXPECT_EQ(m_report.handedIn, 40);
    EXPECT_EQ(m_sentScores.size(), 40u);
    EXPECT_EQ(storedTestScores(), m_sentScores);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Personal_Collection")), 40);
}

// The settings of the data folder are in force from the first connection: its caps refuse, and
// the refusal is logged in the data folder, not wherever the console was started from.
TEST_F(ConsoleSessionTest, ConnectionCapAndErrorLogFollowTheDataFolderSettings) {
    killConsole();
    ASSERT_NO_FATAL_FAILURE(startConsole("[network]\nmaxPerAddress=1\n"));
    const QHostAddress pc(QStringLiteral("127.0.0.77"));
    QTcpSocket first;
    first.bind(pc, 0);
    first.connectToHost(QHostAddress::LocalHost, m_controlPort);
    ASSERT_TRUE(first.waitForConnected(10000));
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_TRUE(first.readAll().startsWith("[ConnectionMode] Survora"));

    QTcpSocket second;
    second.bind(pc, 0);
    QSignalSpy closed(&second, &QTcpSocket::disconnected);
    second.connectToHost(QHostAddress::LocalHost, m_controlPort);
    EXPECT_TRUE(closed.wait(10000)) << "a second connection from one address was kept";
    EXPECT_EQ(first.state(), QAbstractSocket::ConnectedState);

    QFile log(QDir(m_data.path()).filePath(QStringLiteral("KeyinErrMsg.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "no error log in the data folder";
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("127.0.0.77")));
    EXPECT_TRUE(QDir(m_workingDir.path()).isEmpty(QDir::Files));
}

TEST_F(ConsoleSessionTest, PracticeSessionIsRefusedWhileTheConsoleCollectsTests) {
    ScenarioConfig config = classroom(40);
    config.test = false;
    EXPECT_EQ(run(config), 1);
    EXPECT_EQ(m_report.failed, 40);
    EXPECT_EQ(m_report.handedIn, 0);
    ASSERT_FALSE(m_report.failures.isEmpty());
    EXPECT_TRUE(
        m_report.failures.first().contains(QStringLiteral("教師端收錄測驗成績，並非練習成績")))
        << m_report.failures.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Temp_Homescore")), 0);
}

TEST_F(ConsoleSessionTest, SplitMergedAndMisbehavingPcsAllHandIn) {
    struct Case {
        const char* name;
        bool split;
        bool merge;
        ScenarioConfig::Misbehaviour misbehaviour;
    };
    const Case cases[] = {
        {"merged writes", false, true, ScenarioConfig::Misbehaviour::None},
        {"garbage", false, false, ScenarioConfig::Misbehaviour::Garbage},
        {"oversize", false, false, ScenarioConfig::Misbehaviour::Oversize},
        {"disconnect mid-message", false, false, ScenarioConfig::Misbehaviour::Disconnect},
        {"single bytes", true, false, ScenarioConfig::Misbehaviour::None},
    };
    // Each case files its scores under its own paper, from its own addresses.
    int paper = 1;
    quint32 firstAddress = QHostAddress(QStringLiteral("127.0.1.1")).toIPv4Address();
    std::map<QString, int> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.split) {
            // A message's last field has nothing to end it but the quiet time: bytes written one
            // by one must not look quiet when the busy machine holds the writer back a moment.
            killConsole();
            ASSERT_NO_FATAL_FAILURE(startConsole("[network]\nsettleMs=1000\n"));
        }
        ScenarioConfig config = classroom(6);
        config.splitBytes = c.split;
        config.merge = c.merge;
        config.misbehaviour = c.misbehaviour;
        config.misbehavers = 2;
        config.paper = paper++;
        config.firstAddress = QHostAddress(firstAddress);
        firstAddress += 256;
        ASSERT_EQ(run(config), 0) << m_report.toText().toStdString();
        EXPECT_EQ(m_report.handedIn, 6);
        if (c.misbehaviour == ScenarioConfig::Misbehaviour::Oversize) {
            EXPECT_EQ(m_report.closedByConsole, 2);
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Temp_TestScore_Collection")), 30);
}

// The console killed with SIGKILL while twenty PCs hand in: every score it acknowledged is in
// the database, the database is whole, and the console starts again on the same folder.
TEST_F(ConsoleSessionTest, KilledWhileScoresArriveKeepsEveryAcknowledgedScore) {
    ScenarioConfig config = classroom(20);
    config.staggerMs = 40; // the hand-ins spread out, so that the kill falls among them
    config.firstAddress = QHostAddress(QStringLiteral("127.0.3.1"));
    ScenarioRunner runner(config);
    QSignalSpy finished(&runner, &ScenarioRunner::finished);
    QString error;
    ASSERT_TRUE(runner.start(&error)) << error.toStdString();
    const auto acknowledged = [&runner] {
        std::map<QString, int> scores;
        for (const SimulatedPc* pc : runner.pcs())
            if (pc->result().handedIn)
                scores[pc->profile().id] = pc->score().score;
        return scores;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return acknowledged().size() >= 5; }, 90000));
    killConsole();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(90000));
    const std::map<QString, int> acked = acknowledged();

    ASSERT_EQ(Database::open(m_data.path()), Database::OpenResult::Ok);
    {
        QSqlQuery check(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    }
    std::map<QString, int> stored;
    {
        QSqlQuery query(QStringLiteral("SELECT ID, Score FROM Temp_TestScore_Collection"));
        while (query.next())
            stored[query.value(0).toString()] = query.value(1).toInt();
    }
    Database::close();
    for (const auto& [id, score] : acked) {
        ASSERT_TRUE(stored.count(id)) << "acknowledged, not stored: " << id.toStdString();
        EXPECT_EQ(stored.at(id), score) << id.toStdString();
    }
    std::cout << "killed with " << acked.size() << " of 20 scores acknowledged, " << stored.size()
              << " stored, integrity ok" << std::endl;

    ASSERT_NO_FATAL_FAILURE(startConsole());
    ScenarioConfig after = classroom(1);
    after.firstAddress = QHostAddress(QStringLiteral("127.0.3.100"));
    after.paper = 2;
    EXPECT_EQ(run(after), 0) << m_report.toText().toStdString();
}

// Two PCs hand in their scores, then each returns a 5000-byte test file to the file socket: the
// files land byte for byte under the data folder's Test tree (wherever the seat folder rules put
// them, they are found by name) and the PCs are marked as having sent their files.
TEST_F(ConsoleSessionTest, ReturnedFilesLandByteExactUnderTheTestFolder) {
    ScenarioConfig config = classroom(2);
    config.filesPort = m_filesPort;
    config.returnSizes = {5000};
    config.firstAddress = QHostAddress(QStringLiteral("127.0.2.1"));
    ASSERT_EQ(run(config), 0) << m_report.toText().toStdString();
    ASSERT_EQ(m_report.returned.size(), 2);
    EXPECT_EQ(m_report.stats(Phase::ReturnTake).count(), 2 * 5);
    EXPECT_EQ(m_report.stats(Phase::ReturnLastBlock).count(), 2);

    for (const SimReport::ReturnedFile& sent : m_report.returned) {
        SCOPED_TRACE(sent.name.toStdString());
        QStringList found;
        QDirIterator it(QDir(m_data.path()).filePath(QStringLiteral("Test")), {sent.name},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        ASSERT_EQ(found.size(), 1) << found.join(u' ').toStdString();
        QFile file(found.first());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), ReturnContent::bytes(config.seed, sent.pc, 1, 5000));
    }
    EXPECT_EQ(
        countOnceItShows(QStringLiteral("SELECT COUNT(*) FROM Survora WHERE FileSended = 1"), 2),
        2);
}

// The scores of one database file, read on a connection of the test's own.
std::map<QString, int> scoresIn(const QString& path, QString* integrity) {
    std::map<QString, int> scores;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "copy");
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open());
        QSqlQuery check(QStringLiteral("PRAGMA integrity_check"), db);
        *integrity = check.next() ? check.value(0).toString() : QString();
        QSqlQuery query(QStringLiteral("SELECT ID, Score FROM Temp_TestScore_Collection"), db);
        while (query.next())
            scores[query.value(0).toString()] = query.value(1).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    return scores;
}

// Ten PCs start one after another and hand in while the backup is taken: the copy passes the
// integrity check and holds every score the console had acknowledged before it began.
TEST_F(ConsoleSessionTest, ABackupWhileScoresArriveHoldsEveryAcknowledgedScore) {
    ScenarioConfig config = classroom(10);
    config.staggerMs = 300;
    ScenarioRunner runner(config);
    QSignalSpy finished(&runner, &ScenarioRunner::finished);
    QString error;
    ASSERT_TRUE(runner.start(&error)) << error.toStdString();
    const auto acknowledged = [&runner] {
        std::map<QString, int> scores;
        for (const SimulatedPc* pc : runner.pcs())
            if (pc->result().handedIn)
                scores[pc->profile().id] = pc->score().score;
        return scores;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return acknowledged().size() >= 3; }, 60000));

    const std::map<QString, int> before = acknowledged();
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("during-the-test.rer"));
    const CommandRun backup = runCommand({QStringLiteral("backup"), file});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("完整性檢查：通過")))
        << backup.out.toStdString();

    ASSERT_TRUE(finished.count() > 0 || finished.wait(90000));
    EXPECT_EQ(finished.at(0).at(0).toInt(), 0) << runner.report().toText().toStdString();
    EXPECT_EQ(runner.report().handedIn, 10);

    QString integrity;
    const std::map<QString, int> copied = scoresIn(file, &integrity);
    EXPECT_EQ(integrity, QStringLiteral("ok"));
    for (const auto& [id, score] : before) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(copied.count(id));
        EXPECT_EQ(copied.at(id), score);
    }
    EXPECT_LE(copied.size(), 10u);
    EXPECT_EQ(storedTestScores().size(), 10u);
}

// Restoring is refused while the console works on the folder; once it has ended, the backup
// takes the place of the database and the console starts on it.
TEST_F(ConsoleSessionTest, RestoreWaitsForTheConsoleToEnd) {
    ASSERT_EQ(run(classroom(3)), 0) << m_report.toText().toStdString();
    const std::map<QString, int> backedUp = m_sentScores;
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("three.rer"));
    ASSERT_EQ(runCommand({QStringLiteral("backup"), file}).code, 0);

    ScenarioConfig later = classroom(2);
    later.paper = 2;
    later.firstAddress = QHostAddress(QStringLiteral("127.0.3.1"));
    ASSERT_EQ(run(later), 0) << m_report.toText().toStdString();

    const CommandRun refused = runCommand({QStringLiteral("restore"), file});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("主控台正在使用資料夾")))
        << refused.err.toStdString();
    EXPECT_TRUE(QDir(m_data.path()).entryList({QStringLiteral("*before-restore*")}).isEmpty());

    stopConsole();
    const CommandRun restored = runCommand({QStringLiteral("restore"), file});
    ASSERT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_EQ(QDir(m_data.path()).entryList({QStringLiteral("*before-restore*.rer")}).size(), 1);
    EXPECT_EQ(storedTestScores(), backedUp);

    startConsole();
    EXPECT_EQ(m_console.state(), QProcess::Running);
}

} // namespace
