/*
 * Runs a real ControlServer against TCP clients from ServerFixture. The tests check how
 * connections get element numbers, what pausing does, how malformed or oversized input is
 * rejected, and how sendToAddress reaches every connection from one address. They also check that
 * reset closes control and file connections alike, and that a busy port is reported and later
 * listened on. The server does its work in the event loop, so tests wait on QSignalSpy or poll
 * with QTest::qWaitFor for up to 10 seconds rather than checking right after a call. Helpers such
 * as startServer, connectPc, elementOf, count and errorRecords come from ServerFixture.
 */
#include "server/ListenFailure.h"
#include "ServerFixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {
// A pipe-separated score message; during a pause it must be neither stored nor answered.
const QString kTestScore = QStringLiteral(
    "[ScoreSendFromClient] OA_Keyin|TestScore|A1|陳小明|0107|CHN001|CHN|80|1|90|2|2024/05/01|"
    "85|3|2|錯|字|PC-7|01");
} // namespace

class ConnectionArray : public ServerFixture {
protected:
    bool waitClosed(int index) {
        // Element numbers start at 1, hence index - 1; the size check comes first so an element
        // not yet listed reads as not closed instead of indexing past the end. Returns false after
        // 10000 ms.
        return QTest::qWaitFor(
            [&] {
                const QList<ControlServer::ElementInfo> list = server->elements();
                return index <= list.size() && list[index - 1].state == ElementState::Closed;
            },
            10000);
    }
};

// A closed element stays in the list marked Closed and is handed to the next connection; only when
// none is closed does the list grow.
TEST_F(ConnectionArray, FirstClosedElementIsReusedElseOneAfterTheHighest) {
    startServer();
    TestClient& first = connectPc(QStringLiteral("127.0.0.2"));
    TestClient& second = connectPc(QStringLiteral("127.0.0.3"));
    TestClient& third = connectPc(QStringLiteral("127.0.0.4"));
    EXPECT_EQ(elementOf(first), 1);
    EXPECT_EQ(elementOf(second), 2);
    EXPECT_EQ(elementOf(third), 3);

    first.close();
    // Closing is asynchronous, so without this wait the next connection could still see element 1
    // in use and get 4.
    ASSERT_TRUE(waitClosed(1));
    TestClient& reuser = connectPc(QStringLiteral("127.0.0.5"));
    EXPECT_EQ(elementOf(reuser), 1);
    TestClient& newcomer = connectPc(QStringLiteral("127.0.0.6"));
    EXPECT_EQ(elementOf(newcomer), 4);

    // With 1 and 3 closed, the lower one goes first.
    third.close();
    // Element 3 closes before element 1, yet 1 is reused first, so the choice follows the element
    // number and not the closing order.
    reuser.close();
    ASSERT_TRUE(waitClosed(1));
    ASSERT_TRUE(waitClosed(3));
    EXPECT_EQ(elementOf(connectPc(QStringLiteral("127.0.0.7"))), 1);
    EXPECT_EQ(elementOf(connectPc(QStringLiteral("127.0.0.8"))), 3);
    EXPECT_EQ(server->connectedCount(), 4);
    // Two reuses leave four connected and the list still at four.
    EXPECT_EQ(server->elements().size(), 4);
}

TEST_F(ConnectionArray, PauseLeavesRequestsWaitingAndIgnoresMessages) {
    startServer();
    TestClient& pc = connectPc();
    pc.send(systemSet(QStringLiteral("陳小明"), 7));
    ASSERT_TRUE(pc.roundTrip());

    // The spies are created before pausing so no signal emitted by setPaused or the late connect
    // is missed.
    QSignalSpy waiting(server.get(), &ControlServer::connectionWaiting);
    QSignalSpy ignored(server.get(), &ControlServer::messageIgnored);
    server->setPaused(true);
    clients.push_back(std::make_unique<TestClient>(QStringLiteral("127.0.0.3")));
    TestClient& late = *clients.back();
    ASSERT_TRUE(late.connectTo(server->controlPort()));
    // The count check covers the signal having fired before wait() is called, which would
    // otherwise time out.
    ASSERT_TRUE(waiting.count() > 0 || waiting.wait(10000));

    pc.send(kTestScore);
    ASSERT_TRUE(ignored.wait(10000));
    pc.send(QStringLiteral("[AskSchoolCod] "));
    ASSERT_TRUE(ignored.wait(10000));
    EXPECT_EQ(late.received(), QString());
    // While paused, the late connection gets no greeting and no element.
    EXPECT_EQ(server->elements().size(), 1);

    server->setPaused(false);
    // Unpausing accepts the connection that was left waiting and greets it.
    EXPECT_TRUE(late.waitFor(QStringLiteral("[ConnectionMode] Survora")));
    QString before;
    ASSERT_TRUE(pc.roundTrip(&before));
    EXPECT_EQ(before, QString()); // neither the score nor the question was answered
    // The ignored score is not stored, and the score column it would set stays null.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT score FROM Survora")).isNull());
}

TEST_F(ConnectionArray, BadMessageTakesTheFailurePathAndOthersAreStillServed) {
    // Each malformed message is paired with the ProtocolFailure code expected at the end of the
    // error log.
    const struct {
        QString message;
        ProtocolFailure::Code code;
    } cases[] = {
        {QStringLiteral("[ClientSystemSet] PC-1,True,2"), ProtocolFailure::TooFewFields},
        {QStringLiteral("[ClientSystemSet] PC-1,maybe,2,主程式,陳小明,7"),
         ProtocolFailure::BadValue},
        {QStringLiteral("[AskSchoolCod]"), ProtocolFailure::MissingBlank},
        {QStringLiteral("[ClientReadytoSendScore] x"), ProtocolFailure::TooFewFields},
        {QStringLiteral("[EnterMode] OA_Keyin,A1,陳小明"), ProtocolFailure::TooFewFields},
    };
    startServer();
    TestClient& bystander = connectPc(QStringLiteral("127.0.0.9"));
    int records = 0;
    for (const auto& testCase : cases) {
        // Each case needs a fresh connection because the failure path closes it without any reply.
        TestClient& pc = connectPc();
        pc.send(testCase.message);
        EXPECT_TRUE(pc.waitForClosed()) << testCase.message.toStdString();
        EXPECT_EQ(pc.unread(), QString()) << testCase.message.toStdString();
        // Each bad message must add exactly one Wsk1_DataArrival_Err record, so the running total
        // is polled until it matches.
        ++records;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return errorRecords(QStringLiteral("Wsk1_DataArrival_Err")) == records; },
            10000));
        // The log entry ends with the numeric code and a fixed supplement line, with CRLF endings;
        // on failure the last 200 characters are printed.
        EXPECT_TRUE(errorLog().endsWith(QStringLiteral("錯誤代碼：%1\r\n補充說明：無\r\n")
                                            .arg(static_cast<int>(testCase.code))))
            << errorLog().right(200).toStdString();
        // The bystander's round trip and isListening show that a failure affects only the
        // offending connection.
        EXPECT_TRUE(bystander.roundTrip());
        EXPECT_TRUE(server->isListening());
    }
    // None of the rejected messages stored anything.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Personal_Collection")), 0);
}

TEST_F(ConnectionArray, BufferPastTheCapClosesAndLogs) {
    // A 5000-byte body after the header passes the 4096-byte cap, so the connection is closed and
    // BufferOverflow is logged.
    context.settings.bufferCap = 4096;
    startServer();
    TestClient& bystander = connectPc(QStringLiteral("127.0.0.9"));
    TestClient& pc = connectPc();
    pc.write("[ClientRecivedFiled] " + QByteArray(5000, 'x'));
    EXPECT_TRUE(pc.waitForClosed());
    EXPECT_EQ(errorRecords(QStringLiteral("Wsk1_DataArrival_Err")), 1);
    EXPECT_TRUE(
        errorLog().contains(QStringLiteral("錯誤代碼：%1").arg(ProtocolFailure::BufferOverflow)));
    EXPECT_TRUE(bystander.roundTrip());
}

TEST_F(ConnectionArray, SendToAddressReachesEveryConnectionOfThatPcOnly) {
    startServer();
    TestClient& a = connectPc(QStringLiteral("127.0.0.2"));
    TestClient& b = connectPc(QStringLiteral("127.0.0.2"));
    TestClient& c = connectPc(QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(server->isConnected(QStringLiteral("127.0.0.2")));
    EXPECT_FALSE(server->isConnected(QStringLiteral("127.0.0.4")));
    EXPECT_EQ(
        server->sendToAddress(QStringLiteral("127.0.0.2"), QStringLiteral("[SubtractScoreSet] 2")),
        2);
    EXPECT_TRUE(a.waitFor(QStringLiteral("[SubtractScoreSet] 2")));
    EXPECT_TRUE(b.waitFor(QStringLiteral("[SubtractScoreSet] 2")));
    QString before;
    // Nothing arriving at c before its reply shows the message went to no other address.
    ASSERT_TRUE(c.roundTrip(&before));
    EXPECT_EQ(before, QString());
}

TEST_F(ConnectionArray, ResetEmptiesTheTableAndClosesEveryStudent) {
    startServer();
    TestClient& a = connectPc(QStringLiteral("127.0.0.2"));
    TestClient& b = connectPc(QStringLiteral("127.0.0.3"));
    a.send(systemSet(QStringLiteral("陳小明"), 7));
    b.send(systemSet(QStringLiteral("林小華"), 8));
    ASSERT_TRUE(a.roundTrip());
    ASSERT_TRUE(b.roundTrip());
    // A PC in the middle of returning its files goes too.
    TestClient returning(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(returning.connectTo(server->filesPort()));
    returning.write("SendFile");
    ASSERT_TRUE(returning.waitFor(QStringLiteral("AcceptFile")));
    // Reset empties the table, closes control and file connections alike, and numbering starts
    // again at 1.
    server->resetConnections();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    EXPECT_TRUE(a.waitForClosed());
    EXPECT_TRUE(b.waitForClosed());
    EXPECT_TRUE(returning.waitForClosed());
    EXPECT_EQ(server->connectedCount(), 0);
    EXPECT_EQ(server->fileConnectionCount(), 0);
    TestClient& again = connectPc(QStringLiteral("127.0.0.2"));
    EXPECT_EQ(elementOf(again), 1);
}

TEST_F(ConnectionArray, FileSocketListensAndAccepts) {
    startServer();
    ASSERT_TRUE(server->isListeningForFiles());
    TestClient pc(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(pc.connectTo(server->filesPort()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->fileConnectionCount() == 1; }, 10000));
    pc.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->fileConnectionCount() == 0; }, 10000));
}

TEST_F(ConnectionArray, PortInUseIsExplainedAndListenedOnOnceFree) {
    // Port 0 lets the OS pick a free localhost port, which is then held so the server's listen
    // fails.
    auto occupier = std::make_unique<QTcpServer>();
    ASSERT_TRUE(occupier->listen(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 port = occupier->serverPort();
    context.settings.controlPort = port;
    server = std::make_unique<ControlServer>(context, dialogs);
    server->setListenAddress(QHostAddress(QHostAddress::LocalHost));
    // The interval is cut to 50 ms; the later wait relies on the server listening by itself once
    // the port frees, with no second start call.
    server->setHousekeepingInterval(50);
    // start fails and shows exactly one critical dialog naming the port, the settings key and the
    // settings file.
    EXPECT_FALSE(server->start());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Critical);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_TRUE(dialogs.last().text.contains(QString::number(port)));
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("ports/control")));
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("score-monitor.ini")));

    // Destroying the occupier frees the port.
    occupier.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->isListening(); }, 10000));
    EXPECT_EQ(server->controlPort(), port);
    connectPc();
}

TEST(ListenFailureText, PrivilegedPortSaysHowToGrantTheCapability) {
    // Port 690 is below 1024, and with SocketAccessError the text explains granting
    // cap_net_bind_service through setcap.
    const QString text = ListenFailure::text(690, QStringLiteral("ports/control"),
                                             QAbstractSocket::SocketAccessError,
                                             QStringLiteral("Permission denied"));
    EXPECT_TRUE(text.contains(QStringLiteral("690")));
    EXPECT_TRUE(text.contains(QStringLiteral("sudo setcap 'cap_net_bind_service=+ep' ")));
    EXPECT_TRUE(text.contains(QStringLiteral("ports/control")));
}
