#include "store/Database.h"
#include "store/RelaxedSync.h"
#include "store/Schema.h"
#include "store/Sql.h"

#include "TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class DatabaseTest : public TestDatabase {};

TEST_F(DatabaseTest, CreatesEveryTableWithItsColumnsAndDefaultRows) {
    // Every table the schema lists must exist with exactly its columns in declaration order, so a
    // missing, extra or reordered column fails the list comparison.
    for (const Schema::Table& table : Schema::tables()) {
        EXPECT_TRUE(Database::tableExists(table.name)) << table.name.toStdString();
        // The same name in capitals must still be found, so the lookup does not depend on the case
        // of the name.
        EXPECT_TRUE(Database::tableExists(table.name.toUpper()));
        QSqlQuery query(Database::connection());
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table.name)));
        QStringList columns;
        while (query.next())
            columns << query.value(1).toString();
        EXPECT_EQ(columns, Schema::columnNames(table.name)) << table.name.toStdString();
    }
    EXPECT_FALSE(Database::tableExists(QStringLiteral("NoSuchTable")));
    // A name holding quotes is looked up as a plain name and matches nothing; pasted into the
    // lookup's SQL, its condition would hold and the call would answer true.
    EXPECT_FALSE(Database::tableExists(QStringLiteral("x' OR '1'='1")));
    // Creation leaves exactly one teacherset row whose SchoolName reads back empty, and at least
    // five KeyinCode rows.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM teacherset")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SchoolName FROM teacherset")).toString(), QString());
    EXPECT_GE(count(QStringLiteral("SELECT * FROM KeyinCode")), 5);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
}

// A database that cannot answer is not one without the table.
TEST_F(DatabaseTest, AFailedLookUpIsNeverTakenForAMissingTable) {
    // With no connection left to ask, tableExists() must throw SqlError instead of returning
    // false.
    Database::close();
    EXPECT_THROW(Database::tableExists(QStringLiteral("Survora")), SqlError);
}

TEST_F(DatabaseTest, TextComparesWithoutRegardToCase) {
    // The stored 'eng' is found by 'ENG' on the plain column, so the column itself compares text
    // without regard to case.
    exec(QStringLiteral(
        "INSERT INTO Temp_TestScore_Collection (Tno, Keyin) VALUES ('CHN001', 'eng')"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE Keyin = 'ENG'")),
              1);
    // An expression loses the column's collation: queries on substr() name NOCASE themselves.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE "
                                   "substr(Tno,1,3) = 'chn' COLLATE NOCASE")),
              1);
}

TEST_F(DatabaseTest, ReopensWithItsRowsAndRefusesToCreateTwice) {
    exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES (?)"),
         {QStringLiteral("資一甲")});
    Database::close();
    QString detail;
    ASSERT_EQ(Database::open(dataDir(), &detail), Database::OpenResult::Ok) << detail.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ClassName FROM RemotClassTable")).toString(),
              QStringLiteral("資一甲"));
    // A Failure is true when something went wrong: create() on a folder that already has a
    // database must fail with the expected phrase rather than overwrite it.
    const Failure failure = Database::create(dataDir());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("已存在")));
}

TEST_F(DatabaseTest, FileIsReadableByItsOwnerOnly) {
    const QFileInfo info(Database::filePath(dataDir()));
    EXPECT_TRUE(info.permissions() & QFileDevice::ReadOwner);
    EXPECT_FALSE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

// On a disk that runs full, the log gives its room back: it is copied into the database file
// and cut to nothing, also with writes of the pass's batch still open, and nothing is lost.
TEST_F(DatabaseTest, TheLogIsCutToNothingWhenAsked) {
    const QString log = Database::filePath(dataDir()) + QStringLiteral("-wal");
    Sql::exec(QStringLiteral("CREATE TABLE Small (Body BLOB)"));
    Sql::exec(QStringLiteral("INSERT INTO Small VALUES (randomblob(100000))"));
    // The 100000 random bytes go to the log first, so before truncation the log is larger than the
    // blob itself.
    ASSERT_GT(QFileInfo(log).size(), 100000);
    {
        // The insert is made while a RelaxedSync is alive, and the object ends before
        // truncateLog(), so the truncation follows writes made under it.
        const RelaxedSync relaxed;
        Sql::exec(QStringLiteral("INSERT INTO Small VALUES (randomblob(10))"));
    }
    // truncateLog() reports success and leaves a zero-byte log, and both rows survive because they
    // were copied into the database file first.
    EXPECT_TRUE(Database::truncateLog());
    EXPECT_EQ(QFileInfo(log).size(), 0);
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM Small")).toInt(), 2);
}

TEST(DatabaseOpenTest, MissingAndDamagedFilesAreRefused) {
    QTemporaryDir dir;
    EXPECT_EQ(Database::open(dir.path()), Database::OpenResult::Missing);

    QFile junk(Database::filePath(dir.path()));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of one repeated letter are no SQLite header, so open() reports Damaged and leaves
    // no connection open.
    junk.write(QByteArray(4096, 'J'));
    junk.close();
    EXPECT_EQ(Database::open(dir.path()), Database::OpenResult::Damaged);
    EXPECT_FALSE(Database::isOpen());

    // An empty file is an SQLite database without our tables.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.close();
    EXPECT_EQ(Database::open(dir.path()), Database::OpenResult::Damaged);
    Database::close();
}

TEST(DatabaseOpenTest, ANewerSchemaIsRefused) {
    QTemporaryDir dir;
    ASSERT_FALSE(Database::create(dir.path()));
    // user_version holds the format number; 99 is beyond any known here, so open() must refuse the
    // file as Damaged and name the number in its detail.
    QSqlQuery(Database::connection()).exec(QStringLiteral("PRAGMA user_version = 99"));
    Database::close();
    QString detail;
    EXPECT_EQ(Database::open(dir.path(), &detail), Database::OpenResult::Damaged);
    EXPECT_TRUE(detail.contains(QStringLiteral("99")));
    Database::close();
}

TEST(DatabaseOpenTest, AVersionOneDatabaseGainsTheIndexesOfTheReviewImport) {
    QTemporaryDir dir;
    ASSERT_FALSE(Database::create(dir.path()));
    QSqlQuery query(Database::connection());
    // Dropping both indexes and marking the file as version 1 makes it look older than the
    // indexes; the inserted row shows that the upgrade keeps data.
    ASSERT_TRUE(query.exec(QStringLiteral("DROP INDEX idx_reviewed_test_student")));
    ASSERT_TRUE(query.exec(QStringLiteral("DROP INDEX idx_reviewed_practice_student")));
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO TestScore_Collection (StuName, ID, TestNum) "
                                          "VALUES ('王小明', 'A1', '0105')")));
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = 1")));
    query.finish();
    Database::close();

    QString detail;
    ASSERT_EQ(Database::open(dir.path(), &detail), Database::OpenResult::Ok)
        << detail.toStdString();
    QSqlDatabase db = Database::connection();
    EXPECT_EQ(Schema::version(db), 2);
    QSqlQuery check(db);
    ASSERT_TRUE(check.exec(QStringLiteral("SELECT StuName FROM TestScore_Collection")));
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("王小明"));
    // The import's lookups use them.
    const struct {
        const char* lookup;
        const char* index;
    } lookups[] = {
        {"SELECT rowid FROM TestScore_Collection WHERE StuName = 'a' AND ID = 'b' AND "
         "TestNum = 'c'",
         "idx_reviewed_test_student"},
        {"SELECT rowid FROM Chn_Homescore WHERE StuName = 'a' AND ID = 'b' AND Serial = 'c'",
         "idx_reviewed_practice_student"},
    };
    for (const auto& lookup : lookups) {
        ASSERT_TRUE(
            check.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(lookup.lookup)));
        QString plan;
        while (check.next())
            plan += check.value(3).toString();
        EXPECT_TRUE(plan.contains(QLatin1String(lookup.index))) << plan.toStdString();
    }
    check.finish();
    Database::close();
}
