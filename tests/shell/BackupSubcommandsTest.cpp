/*
 * Tests the backup and restore subcommands and the automatic backup taken before scores are
 * cleared. Each command runs through runCommand, which captures its exit code, output and error
 * text. The fixture creates a fresh database in a temporary data folder, adds two rows to
 * Temp_TestScore_Collection and closes it again, so every command has to open the database itself.
 * scores() reopens the database to count those rows and then closes it. The tests check exit
 * codes, the reported text, which files exist afterwards, that the database is closed and that the
 * folder lock is released.
 */
#include "core/ExitCode.h"
#include "logic/shell/AutomaticBackups.h"
#include "logic/shell/BackupSubcommand.h"
#include "logic/shell/RestoreSubcommand.h"
#include "logic/shell/SingleInstance.h"

#include "store/Database.h"
#include "store/Settings.h"
#include "store/Sql.h"

#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {
// The captured result of one command run: its exit code and everything it wrote to its output and
// error streams.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Wraps the two result strings in QTextStreams and hands them to Subcommand::run together with the
// data folder and the arguments.
Outcome runCommand(Subcommand& command, const QString& dataDir, const QStringList& arguments) {
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = command.run({dataDir, arguments, out, err});
    // Flushing before the return pushes any text still buffered in the streams into the strings;
    // without it the checks could miss a command's last lines.
    out.flush();
    err.flush();
    return outcome;
}
} // namespace

// A data folder with a database holding two collected scores; the commands run as the program
// runs them, each opening what it needs and closing it again.
class BackupSubcommandsTest : public ::testing::Test {
protected:
    // A failed creation stops the test and prints the failure text. Closing the database at the
    // end means every test starts with nothing open, as the commands do when the program runs
    // them.
    void SetUp() override {
        ASSERT_TRUE(m_data.isValid());
        const Failure failure = Database::create(dataDir());
        ASSERT_FALSE(failure) << failure->toStdString();
        // Two rows, so the backup report and scores() expect a count of 2.
        for (const char* id : {"S1", "S2"})
            Sql::exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (ID) VALUES (?)"),
                      {QString::fromLatin1(id)});
        Database::close();
    }
    // Closes anything a failed assertion left open, so the next test starts with no open database.
    void TearDown() override { Database::close(); }

    QString dataDir() const { return m_data.path(); }
    QString outside(const QString& name) const { return m_outside.filePath(name); }
    // Returns -1 when the open fails. That value can be no real row count, so a failed open shows
    // up as a mismatch and is never read as an empty table.
    int scores() {
        if (Database::open(dataDir()) != Database::OpenResult::Ok)
            return -1;
        const int rows =
            Sql::value(QStringLiteral("SELECT count(*) FROM Temp_TestScore_Collection")).toInt();
        Database::close();
        return rows;
    }

    QTemporaryDir m_data;
    // Backup files go into this separate folder, so they never appear in the data folder listing
    // that the bad-file test compares.
    QTemporaryDir m_outside;
    BackupSubcommand backup;
    RestoreSubcommand restore;
};

// The report must start with the written path and give the file's real size as QFileInfo reads it.
// The regex wants the table name indented by two spaces, then one or more spaces, then 2 for the
// fixture's two rows.
TEST_F(BackupSubcommandsTest, BackupWritesACheckedCopyAndReportsIt) {
    const QString file = outside(QStringLiteral("scores.rer"));
    const Outcome outcome = runCommand(backup, dataDir(), {file});
    ASSERT_EQ(outcome.code, ExitCode::Normal) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.startsWith(QStringLiteral("已寫入備份：%1\n").arg(file)))
        << outcome.out.toStdString();
    EXPECT_TRUE(
        outcome.out.contains(QStringLiteral("大小：%1 位元組\n").arg(QFileInfo(file).size())));
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("完整性檢查：通過")));
    EXPECT_TRUE(outcome.out.contains(
        QRegularExpression(QStringLiteral("\n  Temp_TestScore_Collection +2\n"))))
        << outcome.out.toStdString();
    // The command opens the database only for its own work and must leave it closed.
    EXPECT_FALSE(Database::isOpen());
}

TEST_F(BackupSubcommandsTest, BackupRefusalsAndFailures) {
    QFile existing(outside(QStringLiteral("taken.rer")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QTemporaryDir empty;
    // The usage cases are no argument, two arguments, or an option. The target cases are a file
    // that already exists or a folder that does not. A data folder without a database gives the
    // Failed code, unlike the Refused ones. No case may write to the output stream.
    const struct {
        const char* name;
        QString dataDir;
        QStringList arguments;
        int code;
        QString says;
    } cases[] = {
        {"no file", dataDir(), {}, ExitCode::Refused, QStringLiteral("用法")},
        {"two files",
         dataDir(),
         {outside("a.rer"), outside("b.rer")},
         ExitCode::Refused,
         QStringLiteral("用法")},
        {"an option",
         dataDir(),
         {QStringLiteral("--force")},
         ExitCode::Refused,
         QStringLiteral("用法")},
        {"existing file",
         dataDir(),
         {existing.fileName()},
         ExitCode::Refused,
         QStringLiteral("已存在")},
        {"missing folder",
         dataDir(),
         {outside("no/such/a.rer")},
         ExitCode::Refused,
         QStringLiteral("不存在")},
        {"no database",
         empty.path(),
         {outside("c.rer")},
         ExitCode::Failed,
         QStringLiteral("找不到資料庫")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runCommand(backup, c.dataDir, c.arguments);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_TRUE(outcome.err.contains(c.says)) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
    }
    // The file still being empty shows the refusal did not overwrite it. The absence of c.rer
    // shows a failed run leaves no partial copy behind.
    EXPECT_EQ(QFileInfo(existing.fileName()).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(outside(QStringLiteral("c.rer"))));
}

TEST_F(BackupSubcommandsTest, RestoreIsRefusedWhileAConsoleHoldsTheFolder) {
    const QString file = outside(QStringLiteral("scores.rer"));
    ASSERT_EQ(runCommand(backup, dataDir(), {file}).code, ExitCode::Normal);
    {
        // Holding the folder's SingleInstance lock, as a running console does, must make restore
        // refuse.
        SingleInstance console(dataDir());
        ASSERT_EQ(console.acquire(), SingleInstance::Result::Acquired);
        const Outcome outcome = runCommand(restore, dataDir(), {file});
        EXPECT_EQ(outcome.code, ExitCode::Refused);
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("主控台正在使用資料夾")))
            << outcome.err.toStdString();
        // No file matching *before-restore* shows the refusal came before restore made any copy of
        // the current database.
        EXPECT_EQ(QDir(dataDir()).entryList({QStringLiteral("*before-restore*")}).size(), 0);
    }

    // The lock was released when its scope ended. Emptying the table makes a successful restore
    // visible as the count going from 0 back to 2.
    ASSERT_EQ(Database::open(dataDir()), Database::OpenResult::Ok);
    Sql::exec(QStringLiteral("DELETE FROM Temp_TestScore_Collection"));
    Database::close();
    ASSERT_EQ(scores(), 0);
    const Outcome outcome = runCommand(restore, dataDir(), {file});
    ASSERT_EQ(outcome.code, ExitCode::Normal) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("原本的資料庫保留為：")))
        << outcome.out.toStdString();
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("完整性檢查：通過")));
    EXPECT_EQ(scores(), 2);
    // The restore let go of the folder: a console can start on it.
    SingleInstance console(dataDir());
    EXPECT_EQ(console.acquire(), SingleInstance::Result::Acquired);
}

TEST_F(BackupSubcommandsTest, RestoreOfABadFileIsRefusedAndChangesNothing) {
    QFile bad(outside(QStringLiteral("bad.rer")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    // Both a missing file argument and a file whose bytes are not a database must be refused with
    // an error message.
    for (const QStringList& arguments : {QStringList{}, QStringList{bad.fileName()}}) {
        const Outcome outcome = runCommand(restore, dataDir(), arguments);
        EXPECT_EQ(outcome.code, ExitCode::Refused) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(outcome.err.isEmpty());
    }
    // The database as it was; the folder's lock file stays (the lock is the kernel's).
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase),
              (QStringList{QStringLiteral("score-monitor.lock"), QStringLiteral("Zovidizi.rer")}));
    EXPECT_EQ(scores(), 2);
}

// Before collected scores are cleared: a copy holding them, or the teacher's word to go on.
TEST_F(BackupSubcommandsTest, ClearingGoesOnAfterItsBackupOrWhenTheTeacherSaysSo) {
    // beforeClearing runs with the database open, as it does when scores are cleared.
    ASSERT_EQ(Database::open(dataDir()), Database::OpenResult::Ok);
    ScriptedDialogs dialogs;
    Settings settings = Settings::defaults(dataDir());
    // With the default settings it goes on without asking and writes exactly one *-clearing.rer
    // file into the data folder's backups subfolder.
    EXPECT_TRUE(AutomaticBackups::beforeClearing(settings, dialogs));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(QDir(QDir(dataDir()).filePath(QStringLiteral("backups")))
                  .entryList({QStringLiteral("*-clearing.rer")})
                  .size(),
              1);

    // With backupKeep at 0 it must still go on without showing any dialog.
    settings.backupKeep = 0;
    EXPECT_TRUE(AutomaticBackups::beforeClearing(settings, dialogs));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A plain file named backups takes the place where the backup folder would go, so the backup
    // cannot be written.
    QTemporaryDir broken;
    QFile notAFolder(QDir(broken.path()).filePath(QStringLiteral("backups")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    settings = Settings::defaults(broken.path());
    // For each scripted answer, exactly one question is shown, and its answer decides whether
    // clearing goes on.
    for (bool answer : {false, true}) {
        dialogs.clear();
        dialogs.answers.enqueue(answer);
        EXPECT_EQ(AutomaticBackups::beforeClearing(settings, dialogs), answer);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
        EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("仍要清除")));
    }
}
