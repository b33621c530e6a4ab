#include "ScoreFilingFixture.h"
#include "store/Database.h"
#include "store/TextCodec.h"
#include "SyncWatch.h"

#include <QDeadlineTimer>
#include <QTest>

#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

using scorefiling::scoreMessage;
using scorefiling::typingTest;

// A PC hands in, on the control channel or on the file socket, while the disk holds the log
// syncs back: its score is written and waits for the sync that SyncWatch::holdLogSyncs(false)
// lets go on.
class ScoreAwaitingTheDisk : public ScoreFilingTest {
protected:
    void SetUp() override {
        ScoreFilingTest::SetUp();
        // The database is opened again through a watch of its disk syncs.
        watch.emplace();
        ASSERT_EQ(Database::open(dataDir()), Database::OpenResult::Ok);
    }
    void TearDown() override {
        clients.clear();
        server.reset();
        Database::close();
        watch.reset();
        ScoreFilingTest::TearDown();
    }

    TestClient& handIn(bool fileSocket = false) {
        if (!server)
            startServer();
        TestClient& pc = fileSocket ? connectFilePc() : loggedInPc();
        SyncWatch::holdLogSyncs(true);
        pc.send(fileSocket
                    ? QStringLiteral("ScoreSendFromClient ") + typingTest().join(QLatin1Char('|'))
                    : scoreMessage(typingTest()));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")) == 1; },
            10000));
        EXPECT_EQ(pc.unread(), QString()) << "acknowledged before the log sync";
        return pc;
    }

    std::optional<SyncWatch> watch;
};

// The acknowledgement leaves as soon as the log sync ends, even while the event loop is busy (in
// the console, drawing a grid): here it does not run at all once the score is written. On the
// file socket it is the same answer as ever, only sent at the sync's end.
TEST_F(ScoreAwaitingTheDisk, AcknowledgementLeavesWithoutWaitingForTheEventLoop) {
    const struct {
        const char* name;
        bool fileSocket;
        QByteArray acknowledgement;
    } sockets[] = {
        {"control channel", false, TextCodec::cp950().encode(scorefiling::received())},
        {"file socket", true, "CloseSending"},
    };
    for (const auto& socket : sockets) {
        SCOPED_TRACE(socket.name);
        exec(QStringLiteral("DELETE FROM Temp_TestScore_Collection"));
        TestClient& pc = handIn(socket.fileSocket);
        SyncWatch::holdLogSyncs(false);
        pollfd readable{static_cast<int>(pc.descriptor()), POLLIN, 0};
        ASSERT_EQ(::poll(&readable, 1, 10000), 1)
            << "no acknowledgement while the event loop waits";
        char reply[256] = {};
        const ssize_t got = ::recv(readable.fd, reply, sizeof reply - 1, 0);
        EXPECT_EQ(QByteArray(reply, static_cast<qsizetype>(std::max<ssize_t>(got, 0))),
                  socket.acknowledgement);
        // The PC's next message is served once the event loop has seen the score settled.
        if (socket.fileSocket) {
            pc.write("SendFile");
            QString before;
            EXPECT_TRUE(pc.waitFor(QStringLiteral("AcceptFile"), &before));
            EXPECT_EQ(before, QString());
        } else {
            EXPECT_TRUE(pc.roundTrip());
        }
    }
}

// Whatever the console sends a PC while its score waits for the disk reaches it whole, and the
// acknowledgement follows it, never inside it: here the message is more than the system's socket
// buffers take at once, and the log sync ends while the rest still waits in the console.
TEST_F(ScoreAwaitingTheDisk, MessagesToThePcStayWhole) {
    // The PC reads all of it: no cap on what waits for it.
    context.settings.outputCap = 64 * 1024 * 1024;
    TestClient& pc = handIn();
    const int syncs = SyncWatch::logSyncs();
    const QString notice = QStringLiteral("[ShowMessage] ") + QString(6'000'000, QChar(u'考'));
    EXPECT_EQ(server->sendToAddress(pc.localIp(), notice), 1);
    SyncWatch::holdLogSyncs(false);
    // The event loop stays still until the sync has ended.
    const QDeadlineTimer deadline(10000);
    while (SyncWatch::logSyncs() == syncs && !deadline.hasExpired())
        std::this_thread::yield();
    QString before;
    ASSERT_TRUE(pc.waitFor(scorefiling::received(), &before, 30000));
    EXPECT_EQ(before.size(), notice.size());
    EXPECT_TRUE(before == notice);
    EXPECT_TRUE(pc.roundTrip());
}
