/*
 * Runs StartupSequence on a temporary data folder, with ScriptedDialogs recording in its shown
 * list what the sequence asked to show. Each test prepares the folder (a database made by the
 * static initDatabase, a settings file, a stored school identity), runs the sequence, and checks
 * the exit code, the dialogs, the context it filled, the lock file and the error log. Database is
 * used through static calls, so a connection opened by one step stays open until Database::close;
 * the fixture closes it after every test, and the tests close it between runs.
 */
#include "logic/shell/StartupSequence.h"
#include "core/AppContext.h"
#include "core/ExitCode.h"

#include "store/Database.h"
#include "store/TextScrambler.h"

#include "ScriptedDialogs.h"
#include "UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {
// ASSERT_TRUE in a void helper returns only from the helper, so a file that cannot be opened fails
// the test but the caller carries on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class StartupSequenceTest : public ::testing::Test {
protected:
    // Every test writes into this folder; an invalid one stops the test before its body runs.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Closes the shared connection, so a database left open by a run or a helper does not carry
    // into the next test.
    void TearDown() override { Database::close(); }

    QString dataDir() const { return m_dir.path(); }
    // An absent log reads as an empty string, so the contains checks fail and print the empty text
    // rather than erroring.
    QString readLog() const {
        QFile log(file(QStringLiteral("KeyinErrMsg.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Creates the database with the static initDatabase; on failure the report it filled in is
    // printed.
    void createDatabase() {
        QString report;
        ASSERT_EQ(StartupSequence::initDatabase(dataDir(), &report), ExitCode::Normal)
            << report.toStdString();
    }

    // Stores the school identity the way the system keeps it: scrambled.
    void storeSchool(const QVariant& name, const QVariant& code) {
        // Opens the database directly, rewrites every teacherset row (the UPDATE has no WHERE) and
        // closes it again, so the run under test opens it itself.
        ASSERT_EQ(Database::open(dataDir()), Database::OpenResult::Ok);
        QSqlQuery query(Database::connection());
        query.prepare(QStringLiteral("UPDATE teacherset SET SchoolName = ?, SchoolScode = ?"));
        query.addBindValue(name);
        query.addBindValue(code);
        ASSERT_TRUE(query.exec());
        Database::close();
    }

    QTemporaryDir m_dir;
    AppContext m_context;
    ScriptedDialogs m_dialogs;
};

// A good start: no dialog, the user set to 管理者 whatever it was before, the port and data folder
// taken from the settings file and the folder, the database left open and the lock file written.
TEST_F(StartupSequenceTest, StartsWithUserSettingsDatabaseAndLock) {
    createDatabase();
    writeFile(file(QStringLiteral("score-monitor.ini")), "[ports]\ncontrol=0\n");
    m_context.currentUser = QStringLiteral("someone");

    StartupSequence startup(m_context, m_dialogs);
    EXPECT_EQ(startup.run(dataDir()), ExitCode::Normal);
    EXPECT_TRUE(m_dialogs.shown.isEmpty())
        << m_dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_context.currentUser, QStringLiteral("管理者"));
    EXPECT_EQ(m_context.settings.controlPort, 0);
    EXPECT_EQ(m_context.settings.dataDir, dataDir());
    EXPECT_TRUE(Database::isOpen());
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("score-monitor.lock"))));
}

TEST_F(StartupSequenceTest, ReadsTheSchoolIdentityUnscrambled) {
    createDatabase();
    // Three cases: a stored pair that must read back as the plain text; SQL NULLs (null QString
    // variants) that must give empty strings; and an empty stored name beside a stored code, which
    // must keep the two apart.
    const struct {
        QVariant storedName, storedCode;
        QString name, code;
    } cases[] = {
        {TextScrambler::unscramble(QStringLiteral("國立示範高級中學")),
         TextScrambler::unscramble(QStringLiteral("A123-456z")), QStringLiteral("國立示範高級中學"),
         QStringLiteral("A123-456z")},
        {QVariant(QMetaType::fromType<QString>()),
         QVariant(QMetaType::fromType<QString>()),
         {},
         {}},
        {QString(), TextScrambler::unscramble(QStringLiteral("013")), {}, QStringLiteral("013")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        storeSchool(test.storedName, test.storedCode);
        // The stored form really is scrambled, or the test would prove nothing.
        if (!test.name.isEmpty()) {
            // Done only where there is a name to compare.
            EXPECT_NE(test.storedName.toString(), test.name);
        }
        // Stale values give the empty-result cases meaning: run must overwrite both fields, not
        // leave them as they were.
        m_context.school.name = QStringLiteral("stale");
        m_context.school.code = QStringLiteral("stale");
        StartupSequence startup(m_context, m_dialogs);
        ASSERT_EQ(startup.run(dataDir()), ExitCode::Normal);
        EXPECT_EQ(m_context.school.name, test.name);
        EXPECT_EQ(m_context.school.code, test.code);
        // The next case's storeSchool opens the database again, so the run's connection is closed
        // first.
        Database::close();
    }
}

// The first sequence keeps its lock while alive. A second one, with its own context and dialogs on
// the same folder, fails with one warning. After the first is destroyed, a third succeeds.
TEST_F(StartupSequenceTest, RefusesASecondCopyOnTheSameFolder) {
    createDatabase();
    auto first = std::make_unique<StartupSequence>(m_context, m_dialogs);
    ASSERT_EQ(first->run(dataDir()), ExitCode::Normal);

    AppContext otherContext;
    ScriptedDialogs otherDialogs;
    StartupSequence second(otherContext, otherDialogs);
    EXPECT_EQ(second.run(dataDir()), ExitCode::StartupFailed);
    ASSERT_EQ(otherDialogs.shown.size(), 1);
    EXPECT_EQ(otherDialogs.last().text, QStringLiteral("QMX網路成績監控程式已在執行中..."));
    EXPECT_EQ(otherDialogs.last().title, QStringLiteral("系統重複執行"));
    EXPECT_EQ(otherDialogs.last().icon, Dialogs::Icon::Warning);

    first.reset(); // the first copy ends and releases its lock
    StartupSequence third(otherContext, otherDialogs);
    EXPECT_EQ(third.run(dataDir()), ExitCode::Normal);
}

// Every case starts from a folder with no database and no settings file and prepares one fault. It
// then expects StartupFailed, exactly one critical dialog titled 系統訊息 containing the case's text,
// and no open database.
TEST_F(StartupSequenceTest, StopsWithAClearMessageOnEveryBadStart) {
    const QString missing = Database::missingMessage();
    const struct {
        const char* label;
        std::function<void()> prepare;
        QString subfolder; // run on this folder under the data folder, when set
        QString text;      // the message shown (contained)
    } cases[] = {
        {"no database", [] {}, {}, missing},
        {"no data folder", [] {}, QStringLiteral("absent"), missing},
        {"not a database",
         [&] { writeFile(Database::filePath(dataDir()), QByteArray(4096, '\x5a')); },
         {},
         missing},
        {"empty file", [&] { writeFile(Database::filePath(dataDir()), {}); }, {}, missing},
        {"another program's SQLite file",
         [&] {
             {
                 // The handle lives in its own scope, so it is gone before removeDatabase, which
                 // Qt warns about while a QSqlDatabase still refers to the connection. The file is
                 // valid SQLite but has none of the program's tables.
                 QSqlDatabase other =
                     QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                 other.setDatabaseName(Database::filePath(dataDir()));
                 ASSERT_TRUE(other.open());
                 QSqlQuery(other).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
                 other.close();
             }
             QSqlDatabase::removeDatabase(QStringLiteral("other"));
         },
         {},
         missing},
        {"bad port setting",
         [&] {
             // A good database is made first, so the settings file is the only fault.
             createDatabase();
             writeFile(file(QStringLiteral("score-monitor.ini")), "[ports]\ncontrol=abc\n");
         },
         {},
         QStringLiteral("ports/control")},
        {"bad encoding setting",
         [&] {
             createDatabase();
             writeFile(file(QStringLiteral("score-monitor.ini")), "[network]\nencoding=NOPE-9\n");
         },
         {},
         QStringLiteral("network/encoding")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // Removes what the previous case left, so each case sees only its own preparation.
        QFile::remove(Database::filePath(dataDir()));
        QFile::remove(file(QStringLiteral("score-monitor.ini")));
        test.prepare();
        // Cleared after prepare, so shown holds only this run's dialogs.
        m_dialogs.clear();
        // The subfolder is never created, which gives a data folder that does not exist.
        const QString folder = test.subfolder.isEmpty() ? dataDir() : file(test.subfolder);
        StartupSequence startup(m_context, m_dialogs);
        EXPECT_EQ(startup.run(folder), ExitCode::StartupFailed);
        ASSERT_EQ(m_dialogs.shown.size(), 1);
        EXPECT_TRUE(m_dialogs.last().text.contains(test.text))
            << m_dialogs.last().text.toStdString();
        EXPECT_EQ(m_dialogs.last().title, QStringLiteral("系統訊息"));
        EXPECT_EQ(m_dialogs.last().icon, Dialogs::Icon::Critical);
        EXPECT_FALSE(Database::isOpen());
        // The folder's error log keeps the terminal's line, when the folder is there.
        if (test.subfolder.isEmpty()) {
            // Only when the folder exists is there a log to read; both the module name and the
            // first line of failureLine must appear in it.
            const QString log = readLog();
            EXPECT_TRUE(log.contains(QStringLiteral("錯誤模組：frm_MDI_Load")))
                << log.toStdString();
            EXPECT_TRUE(log.contains(startup.failureLine().section(QLatin1Char('\n'), 0, 0)))
                << log.toStdString();
        }
        // Removed so that a later case cannot pass on an earlier case's log lines.
        QFile::remove(file(QStringLiteral("KeyinErrMsg.log")));
    }
}

TEST_F(StartupSequenceTest, RefusesAnUnwritableDataFolder) {
    // The database exists, so the only fault is that nothing can be written in the folder.
    createDatabase();
    UnwritableFolder unwritable(dataDir());
    if (!unwritable.isUnwritable())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    StartupSequence startup(m_context, m_dialogs);
    EXPECT_EQ(startup.run(dataDir()), ExitCode::StartupFailed);
    ASSERT_EQ(m_dialogs.shown.size(), 1);
    EXPECT_TRUE(m_dialogs.last().text.contains(dataDir()));
    EXPECT_TRUE(m_dialogs.last().text.contains(QStringLiteral("無法寫入")));
    EXPECT_EQ(m_dialogs.last().icon, Dialogs::Icon::Critical);
}

// initDatabase makes the missing parent folders, reports the database and settings paths, and
// leaves the database closed. On a second call it answers Refused without touching the existing
// data.
TEST_F(StartupSequenceTest, InitDatabaseCreatesOnceAndNeverOverwrites) {
    const QString nested = file(QStringLiteral("new/folder"));
    QString report;
    EXPECT_EQ(StartupSequence::initDatabase(nested, &report), ExitCode::Normal);
    EXPECT_TRUE(report.contains(Database::filePath(nested)));
    // With the settings file to edit, every key in it commented.
    const QString settings = QDir(nested).filePath(QStringLiteral("score-monitor.ini"));
    EXPECT_TRUE(report.contains(settings)) << report.toStdString();
    QFile written(settings);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written settings file lists its keys commented out, as ;key=value.
    EXPECT_TRUE(written.readAll().contains(";columns=8\n"));
    EXPECT_FALSE(Database::isOpen());
    ASSERT_EQ(Database::open(nested), Database::OpenResult::Ok);
    // A marker row: if the second initDatabase replaced the file, the SELECT below would find no
    // row.
    QSqlQuery(Database::connection())
        .exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES ('kept')"));
    Database::close();

    EXPECT_EQ(StartupSequence::initDatabase(nested, &report), ExitCode::Refused);
    EXPECT_TRUE(report.contains(QStringLiteral("已存在")));
    ASSERT_EQ(Database::open(nested), Database::OpenResult::Ok);
    QSqlQuery kept(Database::connection());
    ASSERT_TRUE(kept.exec(QStringLiteral("SELECT ClassName FROM RemotClassTable")));
    EXPECT_TRUE(kept.next());
}

// With the folder unwritable, initDatabase fails, names the folder in its report and leaves no
// database file behind.
TEST_F(StartupSequenceTest, InitDatabaseReportsAFolderItCannotWrite) {
    UnwritableFolder unwritable(dataDir());
    if (!unwritable.isUnwritable())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    QString report;
    EXPECT_EQ(StartupSequence::initDatabase(dataDir(), &report), ExitCode::StartupFailed);
    EXPECT_TRUE(report.contains(dataDir())) << report.toStdString();
    EXPECT_FALSE(QFile::exists(Database::filePath(dataDir())));
}

TEST_F(StartupSequenceTest, TakesTheDaysFirstBackupAndStartsEvenWithoutOne) {
    createDatabase();
    {
        StartupSequence startup(m_context, m_dialogs);
        ASSERT_EQ(startup.run(dataDir()), ExitCode::Normal);
    }
    Database::close();
    // Exactly one file matching *-daily.rer is expected after a single run.
    const QStringList copies =
        QDir(file(QStringLiteral("backups"))).entryList({QStringLiteral("*-daily.rer")});
    EXPECT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
    EXPECT_TRUE(m_dialogs.shown.isEmpty());

    // No backup folder can be made: the teacher is told, and the console starts all the same.
    QTemporaryDir other;
    // Failure is false on success and dereferences to its message otherwise; the connection is
    // closed before the run.
    const Failure failure = Database::create(other.path());
    ASSERT_FALSE(failure) << failure->toStdString();
    Database::close();
    // A plain file named backups takes the place where the backup folder would go, so no backup
    // folder can be made.
    writeFile(QDir(other.path()).filePath(QStringLiteral("backups")), "not a folder");
    StartupSequence startup(m_context, m_dialogs);
    // The start still succeeds, with one warning whose text begins with the backup notice, and the
    // database stays open.
    EXPECT_EQ(startup.run(other.path()), ExitCode::Normal);
    ASSERT_EQ(m_dialogs.shown.size(), 1);
    EXPECT_EQ(m_dialogs.last().icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(m_dialogs.last().text.startsWith(QStringLiteral("今天的資料庫備份沒有完成")))
        << m_dialogs.last().text.toStdString();
    EXPECT_TRUE(Database::isOpen());
}
