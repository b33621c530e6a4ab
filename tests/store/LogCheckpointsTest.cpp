#include "store/LogCheckpoints.h"
#include "store/Database.h"
#include "store/Sql.h"
#include "TestDatabase.h"

#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {
// About 6 MB of new pages in one commit: past the checkpoint size of the log.
void writeSixMegabytes(const QString& tag) {
    Sql::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Bulk (Tag TEXT, Body BLOB)"));
    Sql::transaction([&] {
        for (int i = 0; i < 1500; ++i)
            Sql::exec(QStringLiteral("INSERT INTO Bulk VALUES (?, randomblob(4000))"), {tag});
    });
}
} // namespace

class LogCheckpointsTest : public TestDatabase {
protected:
    qint64 databaseBytes() const { return QFileInfo(Database::filePath(dataDir())).size(); }
};

// While it lives, a long log is copied into the database file on its own thread and nothing is
// lost; gone, it leaves the checkpoints to the writer's commits again.
TEST_F(LogCheckpointsTest, ALongLogIsCopiedElsewhereAndTheWriterTakesOverAgain) {
    auto checkpoints = std::make_unique<LogCheckpoints>();
    const qint64 before = databaseBytes();
    writeSixMegabytes(QStringLiteral("first"));
    // Copying 6 MB and syncing it takes the other thread far longer than this look.
    EXPECT_LT(databaseBytes(), before + 1'000'000) << "the commit checkpointed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return databaseBytes() > before + 5'000'000; }, 20000))
        << "the log was not copied: " << databaseBytes() << " bytes";
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM Bulk WHERE Tag = 'first'")).toInt(),
              1500);

    checkpoints.reset();
    const qint64 between = databaseBytes();
    writeSixMegabytes(QStringLiteral("second"));
    EXPECT_GT(databaseBytes(), between + 5'000'000) << "the commit no longer checkpoints";
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM Bulk")).toInt(), 3000);
}

// The shared connection may close first (a restore); the checkpoints then end quietly.
TEST_F(LogCheckpointsTest, EndsQuietlyAfterTheSharedConnectionClosed) {
    auto checkpoints = std::make_unique<LogCheckpoints>();
    writeSixMegabytes(QStringLiteral("first"));
    Database::close();
    checkpoints.reset();
    ASSERT_EQ(Database::open(dataDir()), Database::OpenResult::Ok);
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM Bulk")).toInt(), 1500);
}
