/*
 * Exercises DatabaseRestore::run() and removeLeftovers() on a data folder whose database differs
 * from a backup kept in a second temporary folder. SetUp creates the database, adds the IN-BACKUP
 * score, writes the backup with DatabaseBackup::write() and then adds AFTER-BACKUP. As a result
 * the backup holds one score and the live database holds two. Restores take an injected clock,
 * which sets the date stamp in the name the replaced database is kept under. Outcomes are judged
 * from the folder itself: names and SHA-256 digests from folderState(), and scores read by opening
 * each folder through the shared Database.
 */
#include "store/Database.h"
#include "store/DatabaseBackup.h"
#include "store/DatabaseRestore.h"
#include "store/Sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {
// A fixed clock makes the kept name predictable: 2025-06-12 15:30:00 becomes the stamp
// 20250612-153000 in the expected file names.
const QDateTime kAfternoon(QDate(2025, 6, 12), QTime(15, 30, 0));

// Digest of a file's whole content; a missing or unreadable file yields an empty array, which no
// real digest equals.
QByteArray hashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Every file of a folder with a digest of its bytes.
std::map<QString, QByteArray> folderState(const QString& dir) {
    std::map<QString, QByteArray> state;
    // QDir::Hidden is needed for the dot-named .restore- copies to be listed. Keying by name in a
    // std::map keeps entries sorted, so two states compare equal only with the same names and the
    // same digests.
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        state[name] = hashOf(QDir(dir).filePath(name));
    return state;
}
} // namespace

// A data folder with a database and, elsewhere, a backup of it taken when it held other rows.
class RestoreTest : public ::testing::Test {
protected:
    // The order matters: the backup is written between the two inserts, which is what makes it
    // lack the AFTER-BACKUP row. create() leaves the database open for addScore().
    void SetUp() override {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_elsewhere.isValid());
        const Failure failure = Database::create(dataDir());
        ASSERT_FALSE(failure) << failure->toStdString();
        addScore(QStringLiteral("IN-BACKUP"));
        const DatabaseBackup::Result copy = DatabaseBackup::write(database(), backup());
        ASSERT_EQ(copy.outcome, DatabaseBackup::Outcome::Written) << copy.error.toStdString();
        addScore(QStringLiteral("AFTER-BACKUP"));
    }
    // Tests may leave the shared connection open; closing it here lets the next SetUp create its
    // own database.
    void TearDown() override { Database::close(); }

    QString dataDir() const { return m_data.path(); }
    QString database() const { return Database::filePath(dataDir()); }
    QString backup() const { return m_elsewhere.filePath(QStringLiteral("backup.rer")); }
    QString elsewhere(const char* name) const {
        return m_elsewhere.filePath(QString::fromLatin1(name));
    }

    static void addScore(const QString& id) {
        Sql::exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (ID) VALUES (?)"), {id});
    }
    // The IDs of the collected test scores in the database of `dir`.
    static QStringList scoresIn(const QString& dir) {
        // A folder that cannot be opened yields a single marker entry, so a failed comparison
        // prints that instead of an empty list. ORDER BY ID puts AFTER-BACKUP before IN-BACKUP.
        if (Database::open(dir) != Database::OpenResult::Ok)
            return {QStringLiteral("(cannot open)")};
        QStringList ids;
        for (const QVariant& id :
             Sql::column(QStringLiteral("SELECT ID FROM Temp_TestScore_Collection ORDER BY ID")))
            ids << id.toString();
        Database::close();
        return ids;
    }

    QTemporaryDir m_data;
    QTemporaryDir m_elsewhere;
};

// The console was killed: its last score is only in the write-ahead log. The restored database
// is the backup's, and the one it replaced, log and all, is kept under a dated name.
TEST_F(RestoreTest, TheBackupTakesThePlaceAndTheCurrentDatabaseIsKeptWithItsLog) {
    ASSERT_TRUE(QFileInfo::exists(database() + QStringLiteral("-wal")));
    const QString walCopy = elsewhere("current-wal");
    const QString dbCopy = elsewhere("current");
    // A copy of the files as a killed console leaves them, taken while the connection is open.
    ASSERT_TRUE(QFile::copy(database(), dbCopy));
    ASSERT_TRUE(QFile::copy(database() + QStringLiteral("-wal"), walCopy));
    // Closing the connection may fold the log into the database file and remove it. Putting both
    // copies back recreates the files as a killed console leaves them.
    Database::close();
    QFile::remove(database());
    ASSERT_TRUE(QFile::copy(dbCopy, database()));
    ASSERT_TRUE(QFile::copy(walCopy, database() + QStringLiteral("-wal")));
    const QByteArray backupBefore = hashOf(backup());

    const DatabaseRestore::Result result =
        DatabaseRestore::run(backup(), dataDir(), [] { return kAfternoon; });
    ASSERT_EQ(result.outcome, DatabaseRestore::Outcome::Restored) << result.error.toStdString();
    EXPECT_EQ(result.database, database());
    const QString kept =
        QDir(dataDir()).filePath(QStringLiteral("Zovidizi-before-restore-20250612-153000.rer"));
    EXPECT_EQ(result.keptAs, kept);
    EXPECT_TRUE(result.check.ok());
    EXPECT_EQ(hashOf(backup()), backupBefore);
    // No log is left beside the restored file, and its permissions let only its owner read and
    // write it.
    EXPECT_FALSE(QFileInfo::exists(database() + QStringLiteral("-wal")));
    EXPECT_EQ(QFileInfo(database()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    // Only the database, its kept predecessor (with its log) and nothing half-done.
    QStringList names;
    // folderState() yields names in sorted order; '-' sorts before '.', so both before-restore
    // files come ahead of Zovidizi.rer.
    for (const auto& [name, digest] : folderState(dataDir()))
        names << name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zovidizi-before-restore-20250612-153000.rer"),
                                  QStringLiteral("Zovidizi-before-restore-20250612-153000.rer-wal"),
                                  QStringLiteral("Zovidizi.rer")}));

    EXPECT_EQ(scoresIn(dataDir()), QStringList{QStringLiteral("IN-BACKUP")});
    QTemporaryDir keptDir;
    // The kept file and its log are moved together under the database's own name, because SQLite
    // finds a log only beside a database of the matching name. Reading both scores proves the kept
    // copy lost nothing.
    ASSERT_TRUE(QFile::rename(kept, Database::filePath(keptDir.path())));
    ASSERT_TRUE(QFile::rename(kept + QStringLiteral("-wal"),
                              Database::filePath(keptDir.path()) + QStringLiteral("-wal")));
    EXPECT_EQ(scoresIn(keptDir.path()),
              (QStringList{QStringLiteral("AFTER-BACKUP"), QStringLiteral("IN-BACKUP")}));
}

// A restore killed half-way leaves its hidden copy (the size of a database) behind; the next
// restore, or the next console on the folder, removes it.
TEST_F(RestoreTest, HiddenCopiesOfAKilledRestoreAreRemoved) {
    Database::close();
    // The leftovers follow the hidden name of a restore's copy: a dot, the database name,
    // .restore- and a suffix, one of them with a -wal log.
    const QStringList leftovers{QStringLiteral(".Zovidizi.rer.restore-AbC123"),
                                QStringLiteral(".Zovidizi.rer.restore-AbC123-wal"),
                                QStringLiteral(".Zovidizi.rer.restore-XyZ789")};
    for (const QString& name : leftovers)
        writeFile(QDir(dataDir()).filePath(name), QByteArray(4096, 'x'));
    const DatabaseRestore::Result result =
        DatabaseRestore::run(backup(), dataDir(), [] { return kAfternoon; });
    ASSERT_EQ(result.outcome, DatabaseRestore::Outcome::Restored) << result.error.toStdString();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(name))) << name.toStdString();

    // removeLeftovers() on its own removes a leftover too, and it leaves the database in place.
    writeFile(QDir(dataDir()).filePath(leftovers.first()), QByteArray(4096, 'x'));
    DatabaseRestore::removeLeftovers(dataDir());
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(leftovers.first())));
    EXPECT_TRUE(QFileInfo::exists(database()));
}

TEST_F(RestoreTest, ANewMachineGetsTheBackupInAFolderOfItsOwn) {
    Database::close();
    QTemporaryDir machine;
    const QString fresh = QDir(machine.path()).filePath(QStringLiteral("ScoreMonitor"));
    const DatabaseRestore::Result result = DatabaseRestore::run(backup(), fresh);
    ASSERT_EQ(result.outcome, DatabaseRestore::Outcome::Restored) << result.error.toStdString();
    EXPECT_TRUE(result.keptAs.isEmpty());
    EXPECT_EQ(scoresIn(fresh), QStringList{QStringLiteral("IN-BACKUP")});
}

// Whatever is wrong with the file, the folder is left exactly as it was.
TEST_F(RestoreTest, AFileThatIsNotASoundDatabaseOfOursChangesNothing) {
    Database::close();
    // Five refusals are prepared: a file never written, plain text, an SQLite file with an
    // unrelated table, a backup copy with a newer version and a backup copy with its table pages
    // overwritten.
    writeFile(elsewhere("text.rer"), "StuName,Score\n甲,90\n");
    {
        // A separately named connection leaves the shared one untouched. It is removed only after
        // the block ends, because Qt warns when a connection is removed while a QSqlDatabase
        // object still refers to it.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(elsewhere("other.rer"));
        ASSERT_TRUE(other.open());
        QSqlQuery(QStringLiteral("CREATE TABLE notes (text)"), other);
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    ASSERT_TRUE(QFile::copy(backup(), elsewhere("newer.rer")));
    ASSERT_TRUE(QFile::copy(backup(), elsewhere("damaged.rer")));
    {
        QFile damaged(elsewhere("damaged.rer"));
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        // Page 3 onward is a table's pages: scribble over them, leave the header alone.
        ASSERT_TRUE(damaged.seek(2 * 4096));
        damaged.write(QByteArray(3 * 4096, '\x5a'));
    }
    {
        QSqlDatabase newer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        newer.setDatabaseName(elsewhere("newer.rer"));
        ASSERT_TRUE(newer.open());
        QSqlQuery(QStringLiteral("PRAGMA user_version = 99"), newer);
        newer.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));

    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"missing.rer", "找不到備份檔"},     {"text.rer", "無法使用"},
        {"other.rer", "不是本系統的資料庫"}, {"newer.rer", "比本程式新"},
        {"damaged.rer", "無法使用"},
    };
    const auto before = folderState(dataDir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const DatabaseRestore::Result result =
            DatabaseRestore::run(elsewhere(c.file), dataDir(), [] { return kAfternoon; });
        EXPECT_EQ(result.outcome, DatabaseRestore::Outcome::Refused);
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.says))) << result.error.toStdString();
        // The message names the chosen file and never the hidden working copy; the folder is
        // unchanged and no connection is left open.
        EXPECT_TRUE(result.error.contains(elsewhere(c.file))) << result.error.toStdString();
        EXPECT_FALSE(result.error.contains(QStringLiteral(".restore-")));
        EXPECT_EQ(folderState(dataDir()), before);
        EXPECT_FALSE(Database::isOpen());
    }
    // After every refusal the live database still has both scores, including the one newer than
    // the backup.
    EXPECT_EQ(scoresIn(dataDir()),
              (QStringList{QStringLiteral("AFTER-BACKUP"), QStringLiteral("IN-BACKUP")}));
}
