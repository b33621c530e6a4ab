#include "ScoreFilingFixture.h"
#include "store/Database.h"
#include "store/ErrorLog.h"
#include "SyncWatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace scorefiling;

namespace {
QStringList scoreOf(const QString& id) {
    QStringList fields = typingTest();
    fields[2] = id;
    return fields;
}

// A typing test score as the student program sends it on the file socket.
QString returnedScore(const QString& id) {
    return QStringLiteral("ScoreSendFromClient ") + scoreOf(id).join(QLatin1Char('|'));
}

const QString kReturnedAnswer = QStringLiteral("CloseSending");
} // namespace

// The database cannot store what the PCs send for a reason of its own: a full disk, a failing
// sync, another program's lock. The PCs are not to blame: none is disconnected or answered
// falsely, the teacher is told once, and every score, from either socket, is stored once and
// acknowledged as soon as the database can take it again.
class StorageTroubleTest : public ScoreFilingTest {
protected:
    void SetUp() override {
        ScoreFilingTest::SetUp();
        context.mode.testMode = true;
        // The shared connection is opened again through the test's file layer.
        ASSERT_EQ(Database::open(dataDir()), Database::OpenResult::Ok);
    }

    void TearDown() override {
        clients.clear();
        server.reset();
        Database::close();
        ScoreFilingTest::TearDown();
    }

    int stored(const QString& id) {
        return count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE ID = ?"), {id});
    }

    SyncWatch watch;
};

TEST_F(StorageTroubleTest, AFullDiskHoldsScoresUntilThereIsRoomAgain) {
    const struct {
        const char* name;
        void (*trouble)(bool on);
        SqlError::Storage storage;
        QString status;
    } cases[] = {
        {"full disk", SyncWatch::fillDisk, SqlError::Storage::Full, QStringLiteral("磁碟已滿")},
        {"failing log sync", SyncWatch::failLogSyncs, SqlError::Storage::Io,
         QStringLiteral("磁碟寫入失敗")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        startServer();
        QSignalSpy storage(server.get(), &ControlServer::storageChanged);
        TestClient& before = connectPc(QStringLiteral("127.0.0.4"));
        ASSERT_TRUE(fileScore(before, scoreOf(QStringLiteral("before"))));

        c.trouble(true);
        TestClient& first = connectPc(QStringLiteral("127.0.0.5"));
        TestClient& second = connectPc(QStringLiteral("127.0.0.6"));
        TestClient& reporting = connectPc(QStringLiteral("127.0.0.7"));
        TestClient& returning = connectFilePc(QStringLiteral("127.0.0.8"));
        first.send(scoreMessage(scoreOf(QStringLiteral("first"))));
        second.send(scoreMessage(scoreOf(QStringLiteral("second"))));
        returning.send(returnedScore(QStringLiteral("returned")));
        ASSERT_TRUE(storage.count() > 0 || storage.wait(30000));
        EXPECT_EQ(storage.first().first().value<SqlError::Storage>(), c.storage);
        EXPECT_EQ(server->storage(), c.storage);
        // The others are served meanwhile; state reports that cannot be stored close nobody.
        reporting.send(QStringLiteral("[UpdateState] 0107,測驗中"));
        EXPECT_TRUE(reporting.roundTrip());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.shown.size() == 1; }, 30000));
        EXPECT_TRUE(dialogs.shown.first().text.contains(QStringLiteral("暫時無法存入")));
        EXPECT_FALSE(first.received().contains(received()));
        EXPECT_FALSE(second.received().contains(received()));
        // The file socket's score waits with the others, its connection held: what its PC sends
        // next waits behind it.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return server->scoreCommits().waitingCount() == 3; }, 30000));
        returning.write("SendFile");
        EXPECT_TRUE(reporting.roundTrip());
        EXPECT_EQ(returning.received(), QString());
        EXPECT_TRUE(returning.isConnected());

        c.trouble(false);
        ASSERT_TRUE(first.waitFor(received(), nullptr, 30000));
        ASSERT_TRUE(second.waitFor(received(), nullptr, 30000));
        QString beforeAnswer;
        ASSERT_TRUE(returning.waitFor(kReturnedAnswer, &beforeAnswer, 30000));
        EXPECT_EQ(beforeAnswer, QString());
        ASSERT_TRUE(returning.waitFor(QStringLiteral("AcceptFile")));
        EXPECT_EQ(returning.received(), kReturnedAnswer + QStringLiteral("AcceptFile"));
        EXPECT_TRUE(returning.isConnected());
        for (TestClient* pc : {&before, &first, &second, &reporting}) {
            EXPECT_TRUE(pc->roundTrip());
            EXPECT_TRUE(pc->isConnected());
            EXPECT_EQ(pc->received().count(received()), pc == &reporting ? 0 : 1);
        }
        for (const char* id : {"before", "first", "second", "returned"})
            EXPECT_EQ(stored(QLatin1String(id)), 1) << id;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return server->storage() == SqlError::Storage::None; }, 30000));
        EXPECT_EQ(storage.last().first().value<SqlError::Storage>(), SqlError::Storage::None);
        EXPECT_EQ(dialogs.shown.size(), 1) << "told once";
        EXPECT_EQ(errorRecords(QStringLiteral("Wsk1_DataArrival_Err")), 0);
        EXPECT_EQ(errorRecords(QStringLiteral("Wsk2_DataArrival_Err")), 0);
        EXPECT_EQ(errorRecords(QStringLiteral("Storage_Err")), 2) << "trouble and its end";
        clients.clear();
        server.reset();
        exec(QStringLiteral("DELETE FROM Temp_TestScore_Collection"));
        QFile::remove(ErrorLog(dataDir()).path());
    }
}

// Another program holds the database's write lock for a moment (less than the grace time): the
// scores handed in meanwhile wait, and none of them fails.
TEST_F(StorageTroubleTest, ALockLetGoWithinTheGraceDelaysScoresButFailsNone) {
    startServer();
    std::vector<TestClient*> pcs;
    for (int i = 0; i < 5; ++i)
        pcs.push_back(&connectPc(QStringLiteral("127.0.1.%1").arg(i + 2)));
    std::atomic<bool> locked{false};
    std::atomic<bool> sent{false};
    const QByteArray path = QFile::encodeName(Database::filePath(dataDir()));
    std::thread other([&] {
        sqlite3* connection = nullptr;
        sqlite3_open(path.constData(), &connection);
        sqlite3_exec(connection, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        locked = true;
        while (!sent)
            std::this_thread::yield();
        // The other program's work: a second, well within the grace time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(connection);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked.load(); }, 30000));
    for (size_t i = 0; i < pcs.size(); ++i)
        pcs[i]->send(scoreMessage(scoreOf(QStringLiteral("locked-%1").arg(i))));
    sent = true;
    for (size_t i = 0; i < pcs.size(); ++i) {
        EXPECT_TRUE(pcs[i]->waitFor(received(), nullptr, 30000)) << i;
        EXPECT_TRUE(pcs[i]->isConnected());
        EXPECT_EQ(stored(QStringLiteral("locked-%1").arg(i)), 1);
    }
    other.join();
    EXPECT_EQ(errorRecords(QStringLiteral("Wsk1_DataArrival_Err")), 0);
}
