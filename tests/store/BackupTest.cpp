/*
 * Tests DatabaseBackup::write, which copies the database file to a new path and checks the copy,
 * and BackupFolder, which keeps named copies in a backups folder. BackupFolder takes at most one
 * daily copy per day and trims old copies to a keep count. The tests build on TestDatabase for the
 * data folder and exec(). CopyReader opens each result read-only on a connection of its own, so a
 * copy is checked apart from the console's connection. Each BackupFolder is given a clock lambda,
 * so tests can move time forward between calls.
 */
#include "store/BackupFolder.h"
#include "store/Database.h"
#include "store/DatabaseBackup.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
// Reads a copy on a connection of the test's own.
class CopyReader {
public:
    // Read-only, so checking a copy cannot change it. Whether the open worked is kept for
    // isOpen().
    explicit CopyReader(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
    }
    // Closes before removeDatabase; each method takes its handle only for the length of a call, so
    // none outlives the removal.
    ~CopyReader() {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    bool isOpen() const { return m_open; }
    QStringList column(const QString& sql) const {
        QStringList values;
        // false means no open is attempted here; a query that fails returns an empty list.
        QSqlQuery query(QSqlDatabase::database(kName, false));
        if (query.exec(sql)) {
            while (query.next())
                values << query.value(0).toString();
        }
        return values;
    }

private:
    // Every reader uses this one connection name, so each test keeps only one reader alive at a
    // time.
    static inline const QString kName = QStringLiteral("copy-reader");
    bool m_open = false;
};

// The fixed clock reading used by the injected clocks; it appears in copy names as 081500.
const QDateTime kMorning(QDate(2025, 6, 12), QTime(8, 15, 0));
} // namespace

class BackupTest : public TestDatabase {
protected:
    void addScore(const QString& id) {
        exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (ID, Score) VALUES (?, 80)"),
             {id});
    }
    QString database() const { return Database::filePath(dataDir()); }
    QString target() const { return QDir(dataDir()).filePath(QStringLiteral("copy.rer")); }
};

TEST_F(BackupTest, TheCopyHoldsTheRowsAndPassesItsCheck) {
    for (const char* id : {"A1", "A2", "A3"})
        addScore(QString::fromLatin1(id));
    const DatabaseBackup::Result result = DatabaseBackup::write(database(), target());
    ASSERT_EQ(result.outcome, DatabaseBackup::Outcome::Written) << result.error.toStdString();
    EXPECT_EQ(result.path, target());
    EXPECT_EQ(result.bytes, QFileInfo(target()).size());
    ASSERT_TRUE(result.check.ok());
    // Looks up the row count that the copy's check reported for a table, or -1 when the table is
    // absent from the check.
    const auto rowsOf = [&](const QString& table) {
        for (const DatabaseCheck::TableRows& rows : result.check.tables)
            if (rows.table == table)
                return rows.rows;
        return qint64(-1);
    };
    EXPECT_EQ(rowsOf(QStringLiteral("Temp_TestScore_Collection")), 3);
    EXPECT_EQ(rowsOf(QStringLiteral("KeyinCode")), 8);

    // Only the owner may read or write the copy.
    EXPECT_EQ(QFileInfo(target()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser |
                                                     QFileDevice::WriteUser);
    // Nothing but the copy is left beside it.
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("copy")),
              QStringList{QStringLiteral("copy.rer")});
    const CopyReader copy(target());
    ASSERT_TRUE(copy.isOpen());
    EXPECT_EQ(copy.column(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    EXPECT_EQ(copy.column(QStringLiteral("SELECT ID FROM Temp_TestScore_Collection ORDER BY ID")),
              (QStringList{"A1", "A2", "A3"}));
}

// The console's own connection may be inside a transaction or in the middle of a read (a grid
// fetching its rows) when the teacher clears scores: the copy is taken all the same, and holds
// what was committed.
TEST_F(BackupTest, TheCopyIsTakenWhateverTheSharedConnectionIsDoing) {
    for (const char* id : {"A1", "A2", "A3"})
        addScore(QString::fromLatin1(id));
    // A read is left open and a transaction holds one uncommitted row while the copy is taken.
    // Rollback and finish() come only after write(), so both stay active during it, and the copy
    // must hold just the three committed rows.
    QSqlQuery reading(Database::connection());
    ASSERT_TRUE(reading.exec(QStringLiteral("SELECT ID FROM Temp_TestScore_Collection")));
    ASSERT_TRUE(reading.next());
    ASSERT_TRUE(Database::connection().transaction());
    addScore(QStringLiteral("UNCOMMITTED"));

    const DatabaseBackup::Result result = DatabaseBackup::write(database(), target());
    Database::connection().rollback();
    reading.finish();
    ASSERT_EQ(result.outcome, DatabaseBackup::Outcome::Written) << result.error.toStdString();
    const CopyReader copy(target());
    EXPECT_EQ(copy.column(QStringLiteral("SELECT ID FROM Temp_TestScore_Collection ORDER BY ID")),
              (QStringList{"A1", "A2", "A3"}));
}

TEST_F(BackupTest, AnExistingFileIsNeverOverwrittenAndAMissingFolderLeavesNothing) {
    QFile existing(target());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the teacher's own file");
    existing.close();
    // A target that already exists gives TargetExists, and its content must read back unchanged.
    DatabaseBackup::Result result = DatabaseBackup::write(database(), target());
    EXPECT_EQ(result.outcome, DatabaseBackup::Outcome::TargetExists);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("the teacher's own file"));

    const QString nowhere = QDir(dataDir()).filePath(QStringLiteral("no-such-folder/copy.rer"));
    // A missing parent folder gives Failed with the folder in the error, and the folder is not
    // created.
    result = DatabaseBackup::write(database(), nowhere);
    EXPECT_EQ(result.outcome, DatabaseBackup::Outcome::Failed);
    EXPECT_TRUE(result.error.contains(QStringLiteral("no-such-folder")))
        << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("no-such-folder"))));
}

TEST_F(BackupTest, TheDailyCopyIsTakenOnTheFirstStartOfEachDay) {
    QDateTime now = kMorning;
    // Keep 30 copies, with the clock read from now at each call.
    BackupFolder folder(dataDir(), 30, [&now] { return now; });
    const auto daily = folder.takeDaily();
    ASSERT_TRUE(daily.has_value());
    ASSERT_EQ(daily->outcome, DatabaseBackup::Outcome::Written) << daily->error.toStdString();
    EXPECT_EQ(folder.files(), QStringList{QStringLiteral("Zovidizi-20250612-081500-daily.rer")});
    EXPECT_EQ(QFileInfo(daily->path).absolutePath(),
              QDir(dataDir()).filePath(QStringLiteral("backups")));

    // Four hours later the same day no daily copy is taken, but a clearing copy is. Its name
    // carries 121500, which is 08:15:00 plus 4 h.
    now = now.addSecs(4 * 3600);
    EXPECT_FALSE(folder.takeDaily().has_value());
    // A clearing that day takes its own copy; the next start that day still takes none.
    EXPECT_EQ(folder.take(BackupFolder::Reason::Clearing).outcome,
              DatabaseBackup::Outcome::Written);
    EXPECT_FALSE(folder.takeDaily().has_value());

    // One second into the next day counts as that day's first start, so a daily copy is taken
    // again.
    now = QDateTime(QDate(2025, 6, 13), QTime(0, 0, 1));
    ASSERT_TRUE(folder.takeDaily().has_value());
    EXPECT_EQ(folder.files(), (QStringList{QStringLiteral("Zovidizi-20250612-081500-daily.rer"),
                                           QStringLiteral("Zovidizi-20250612-121500-clearing.rer"),
                                           QStringLiteral("Zovidizi-20250613-000001-daily.rer")}));
}

TEST_F(BackupTest, TheOldestCopiesGoAndOtherFilesStay) {
    const QString backups = QDir(dataDir()).filePath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(backups));
    for (const char* name : {"notes.txt", "Zovidizi.rer", "Zovidizi-old.rer"}) {
        QFile file(QDir(backups).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDateTime now = kMorning;
    // Keep 3. Over five days, even days take a daily copy and odd days a clearing copy. Only the
    // last three, days 2 to 4, remain, and files outside the copy naming are left alone.
    BackupFolder folder(dataDir(), 3, [&now] { return now; });
    for (int day = 0; day < 5; ++day) {
        now = kMorning.addDays(day);
        addScore(QStringLiteral("day%1").arg(day));
        ASSERT_EQ(
            folder.take(day % 2 ? BackupFolder::Reason::Clearing : BackupFolder::Reason::Daily)
                .outcome,
            DatabaseBackup::Outcome::Written);
    }
    EXPECT_EQ(folder.files(), (QStringList{QStringLiteral("Zovidizi-20250614-081500-daily.rer"),
                                           QStringLiteral("Zovidizi-20250615-081500-clearing.rer"),
                                           QStringLiteral("Zovidizi-20250616-081500-daily.rer")}));
    for (const char* name : {"notes.txt", "Zovidizi.rer", "Zovidizi-old.rer"})
        EXPECT_TRUE(QFileInfo::exists(QDir(backups).filePath(QString::fromLatin1(name)))) << name;
    // The newest copy holds every score.
    const CopyReader newest(QDir(backups).filePath(folder.files().last()));
    EXPECT_EQ(newest.column(QStringLiteral("SELECT count(*) FROM Temp_TestScore_Collection")),
              QStringList{"5"});
}

TEST_F(BackupTest, CopiesInOneSecondKeepTheirOwnNames) {
    // The clock never moves, so all three copies share one second yet still get three distinct
    // names.
    BackupFolder folder(dataDir(), 30, [] { return kMorning; });
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(folder.take(BackupFolder::Reason::Clearing).outcome,
                  DatabaseBackup::Outcome::Written);
    EXPECT_EQ(folder.files().size(), 3);
}

TEST_F(BackupTest, KeepingNoneTakesNone) {
    // A keep count of 0 turns copies off, and not even the folder is created.
    BackupFolder folder(dataDir(), 0, [] { return kMorning; });
    EXPECT_FALSE(folder.enabled());
    EXPECT_FALSE(folder.takeDaily().has_value());
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
}

TEST_F(BackupTest, AFailedCopyRemovesNoOlderOne) {
    QDateTime now = kMorning;
    BackupFolder folder(dataDir(), 1, [&now] { return now; });
    ASSERT_TRUE(folder.takeDaily().has_value());
    const QStringList before = folder.files();
    // With the database moved away, the next day's copy fails. The one kept older copy must
    // survive, and no partial file may remain, hidden or not.
    ASSERT_TRUE(QFile::rename(database(), database() + QStringLiteral(".away")));
    now = now.addDays(1);
    const auto daily = folder.takeDaily();
    ASSERT_TRUE(QFile::rename(database() + QStringLiteral(".away"), database()));
    ASSERT_TRUE(daily.has_value());
    EXPECT_EQ(daily->outcome, DatabaseBackup::Outcome::Failed);
    EXPECT_FALSE(daily->error.isEmpty());
    EXPECT_EQ(folder.files(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
