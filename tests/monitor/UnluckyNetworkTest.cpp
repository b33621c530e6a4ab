#include "DeafPeer.h"
#include "LoopbackPair.h"
#include "ServerFixture.h"
#include "store/TextCodec.h"
#include "wire/ProtocolFailure.h"
#include "wire/StreamSettle.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {
const QStringList kScoreFields = {
    QStringLiteral("OA_Keyin"), QStringLiteral("TestScore"), QStringLiteral("A123456789"),
    QStringLiteral("陳小明"),   QStringLiteral("0107"),      QStringLiteral("CHN001"),
    QStringLiteral("CHN"),      QStringLiteral("80"),        QStringLiteral("1"),
    QStringLiteral("90"),       QStringLiteral("2"),         QStringLiteral("2024/05/01"),
    QStringLiteral("85"),       QStringLiteral("3"),         QStringLiteral("2"),
    QStringLiteral("錯"),       QStringLiteral("字"),        QStringLiteral("PC-7"),
    QStringLiteral("01")};

QByteArray cp950(const QString& text) {
    return TextCodec::cp950().encode(text);
}

QString scoreMessage() {
    return QStringLiteral("[ScoreSendFromClient] ") + kScoreFields.join(QLatin1Char('|'));
}

QString enterMode() {
    return QStringLiteral("[EnterMode] OA_Keyin,A123456789,陳小明,一年一班,7,11001,王老師,男,"
                          "2010/01/02,CHN,123456");
}
} // namespace

// The stream is quiet only when nothing waits to be read: bytes that arrived while the event
// loop was busy hold the cut back, however long they have been waiting.
TEST(StreamSettleTest, UnreadBytesHoldTheQuietBack) {
    LoopbackPair link;
    ASSERT_TRUE(link.isConnected());
    QTcpSocket& sender = link.pc;
    QTcpSocket* receiver = &link.console();

    StreamSettle settle(StreamLimits{25, 2000, 4096});
    settle.watch(receiver);
    QSignalSpy quiet(&settle, &StreamSettle::quiet);
    settle.arrived();
    sender.write("the rest of a message");
    sender.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return StreamSettle::holdsUnread(receiver); }, 10000));
    // Many settle times pass; nobody has read the bytes, so the stream is not quiet.
    QTest::qWait(300);
    EXPECT_EQ(quiet.count(), 0);
    receiver->readAll();
    ASSERT_TRUE(quiet.count() > 0 || quiet.wait(10000));
    EXPECT_FALSE(quiet.first().first().toBool()) << "well within the grace";
}

// Student PCs whose messages reach the console in pieces, with pauses, in floods or not at all.
// The pauses below are deliberate; what is asserted does not depend on the console keeping pace
// with them. A generous grace keeps a busy machine from turning a pause into a failure.
class UnluckyNetwork : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        context.settings.graceMs = 30000;
        context.mode.testMode = true;
    }

    // `bytes` in two writes with a pause between them, the event loop running meanwhile.
    static void sendWithPause(TestClient& pc, const QByteArray& bytes, qsizetype at) {
        pc.write(bytes.left(at));
        QTest::qWait(150);
        pc.write(bytes.mid(at));
    }

    // The PC is closed by the console and the failure is logged with `code`.
    bool failedWith(TestClient& pc, ProtocolFailure::Code code) {
        return pc.waitForClosed() &&
               QTest::qWaitFor(
                   [&] { return errorLog().contains(QStringLiteral("錯誤代碼：%1").arg(code)); },
                   10000);
    }
};

// A message split by a pause is handled once, whole, and answered once: a score record (cut in
// its fields or in its keyword), a login, a truth value, a registration at the test start.
TEST_F(UnluckyNetwork, MessagesSplitByAPauseAreHandledWholeAndOnce) {
    const QString score = scoreMessage();
    const QString ready = QStringLiteral("[ClientReadytoSendScore] x,TRUE");
    const QString start = systemSet(QStringLiteral("陳小明"), 7, QStringLiteral("準備進行測驗一"));
    const struct {
        const char* name;
        QString message;
        qsizetype splitAt; // bytes
        QString reply;
    } cases[] = {
        {"score record in its fields", score, cp950(score).size() / 2,
         QStringLiteral("[ServerReciviedScore] 已收到成績")},
        {"score record in its keyword", score, 8,
         QStringLiteral("[ServerReciviedScore] 已收到成績")},
        {"score record before the last separator", score, cp950(score).size() - 3,
         QStringLiteral("[ServerReciviedScore] 已收到成績")},
        {"login", enterMode(), 40, QStringLiteral("[EnterSeccess] ")},
        {"truth value", ready, cp950(ready).size() - 2,
         QStringLiteral("[ServerAllowSendScore] 允許學生開始傳送")},
        {"registration at the test start", start, 30, QStringLiteral("[] 市立測試國中,123456")},
    };
    startServer();
    int index = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestClient& pc = connectPc(QStringLiteral("127.0.0.%1").arg(index++));
        sendWithPause(pc, cp950(c.message), c.splitAt);
        QString before;
        ASSERT_TRUE(pc.waitFor(c.reply, &before));
        EXPECT_EQ(before, QString());
        ASSERT_TRUE(pc.roundTrip(&before));
        EXPECT_EQ(before, QString()) << "answered once";
        EXPECT_TRUE(pc.isConnected());
    }
    EXPECT_EQ(errorLog(), QString());
    // The score was stored field for field (each time over the same row); Score is a number.
    QStringList stored = kScoreFields.mid(2);
    stored[10] = QStringLiteral("85.0");
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ID || '|' || StuName || '|' || TestNum || '|' || Tno || "
                              "'|' || Keyin || '|' || Score1 || '|' || Err1 || '|' || "
                              "Score2 || '|' || Err2 || '|' || TestDay || '|' || Score || "
                              "'|' || Err || '|' || SubtractScore || '|' || ErWords1 || "
                              "'|' || Erwords2 || '|' || LocalHostName || '|' || TestNumB "
                              "FROM Temp_TestScore_Collection"))
            .toString(),
        stored.join(QLatin1Char('|')));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Scode FROM Personal_Collection")).toString(),
              QStringLiteral("123456"));
}

// A tail that never becomes whole waits no longer than the grace, then takes the failure path.
TEST_F(UnluckyNetwork, TailThatNeverCompletesFailsAfterTheGrace) {
    context.settings.graceMs = 300;
    const struct {
        QString tail;
        ProtocolFailure::Code code;
    } cases[] = {
        {QStringLiteral("[EnterMode] OA_Keyin,A1,陳小明"), ProtocolFailure::TooFewFields},
        {QStringLiteral("[ScoreSen"), ProtocolFailure::MissingBlank},
    };
    startServer();
    TestClient& bystander = connectPc(QStringLiteral("127.0.0.9"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail.toStdString());
        TestClient& pc = connectPc();
        pc.send(c.tail);
        EXPECT_TRUE(failedWith(pc, c.code));
        EXPECT_EQ(pc.unread(), QString());
        EXPECT_TRUE(bystander.roundTrip());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Personal_Collection")), 0);
}

// The cap holds as bytes arrive: a megabyte in one write is refused after at most one byte past
// the cap, not read whole first.
TEST_F(UnluckyNetwork, BufferCapHoldsAsBytesArrive) {
    context.settings.bufferCap = 4096;
    startServer();
    TestClient& pc = connectPc();
    pc.write("[ClientRecivedFiled] " + QByteArray(1024 * 1024, 'x'));
    EXPECT_TRUE(failedWith(pc, ProtocolFailure::BufferOverflow));
    const QRegularExpressionMatch held =
        QRegularExpression(QStringLiteral("接收緩衝區已有 (\\d+) 位元組")).match(errorLog());
    ASSERT_TRUE(held.hasMatch()) << errorLog().toStdString();
    EXPECT_EQ(held.captured(1).toInt(), 4097);
}

// A PC that sends and never reads its answers piles them up in the console until the output
// cap, then takes the failure path once: the console's memory stays bounded whatever it sends.
TEST_F(UnluckyNetwork, APcThatNeverReadsIsClosedAtTheOutputCap) {
    context.settings.outputCap = 64 * 1024;
    // Long answers fill the system's buffers sooner.
    context.school.name = QString(2000, QChar(0x6821));
    startServer();
    TestClient& bystander = connectPc(QStringLiteral("127.0.0.9"));
    DeafPeer deaf(QStringLiteral("127.0.0.8"), server->controlPort());
    ASSERT_TRUE(deaf.isConnected());
    const QByteArray requests = QByteArray("[AskSchoolCod] ").repeated(64);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !deaf.write(requests); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return errorLog().contains(
                QStringLiteral("錯誤代碼：%1").arg(ProtocolFailure::OutputPiledUp));
        },
        10000));
    EXPECT_EQ(errorRecords(QStringLiteral("Wsk1_DataArrival_Err")), 1);
    EXPECT_TRUE(bystander.roundTrip());
}

// A message trickled a byte at a time keeps its connection no longer than the message time,
// however short each pause.
TEST_F(UnluckyNetwork, AMessageThatTakesTooLongClosesItsConnection) {
    context.settings.messageMs = 300;
    startServer();
    TestClient& bystander = connectPc(QStringLiteral("127.0.0.9"));
    TestClient& pc = connectPc();
    const QByteArray login = cp950(enterMode());
    for (qsizetype i = 0; i < login.size() && pc.isConnected(); ++i) {
        pc.write(login.mid(i, 1));
        QTest::qWait(50);
    }
    EXPECT_TRUE(failedWith(pc, ProtocolFailure::MessageTooSlow));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Personal_Collection")), 0);
    EXPECT_TRUE(bystander.roundTrip());
}

// The file socket holds the same limits: a PC that floods it with words and never reads the
// answers is closed at the output cap, one that trickles a word is closed at the message time;
// both are logged, and another PC returning files is served meanwhile.
TEST_F(UnluckyNetwork, TheFileSocketCapsUnreadAnswersAndSlowMessages) {
    context.settings.outputCap = 16 * 1024;
    context.settings.messageMs = 300;
    startServer();
    const auto fileSocketFailures = [this] {
        return errorRecords(QStringLiteral("Wsk2_Error_Error"));
    };

    DeafPeer deaf(QStringLiteral("127.0.0.8"), server->filesPort());
    ASSERT_TRUE(deaf.isConnected());
    const QByteArray offers = QByteArray("SendFile").repeated(512);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !deaf.write(offers); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileSocketFailures() == 1; }, 10000));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("不讀取主控台的回覆")))
        << errorLog().toStdString();

    clients.push_back(std::make_unique<TestClient>(QStringLiteral("127.0.0.7")));
    TestClient& slow = *clients.back();
    ASSERT_TRUE(slow.connectTo(server->filesPort()));
    const QByteArray word = "ClientReadyToSendScoreFile";
    for (qsizetype i = 0; i + 1 < word.size() && slow.isConnected(); ++i) {
        slow.write(word.mid(i, 1));
        QTest::qWait(50);
    }
    EXPECT_TRUE(slow.waitForClosed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileSocketFailures() == 2; }, 10000));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("毫秒仍未傳完"))) << errorLog().toStdString();

    clients.push_back(std::make_unique<TestClient>(QStringLiteral("127.0.0.9")));
    TestClient& bystander = *clients.back();
    ASSERT_TRUE(bystander.connectTo(server->filesPort()));
    bystander.write("SendFile");
    EXPECT_TRUE(bystander.waitFor(QStringLiteral("AcceptFile")));
}

// Numbers are checked before they are converted, and fields are capped in length: what does
// not fit takes the failure path and nothing is stored.
TEST_F(UnluckyNetwork, OutsizedNumbersAndFieldsTakeTheFailurePath) {
    QStringList hugeScore = kScoreFields;
    hugeScore[12] = QStringLiteral("1e300");
    QStringList longName = kScoreFields;
    longName[3] = QString(1025, QChar(0x9673));
    const struct {
        const char* name;
        QString message;
        ProtocolFailure::Code code;
    } cases[] = {
        {"seat beyond an int",
         systemSet(QStringLiteral("陳小明"), 7)
             .replace(QRegularExpression(QStringLiteral(",7$")), QStringLiteral(",1e20")),
         ProtocolFailure::BadValue},
        {"score beyond sense",
         QStringLiteral("[ScoreSendFromClient] ") + hugeScore.join(QLatin1Char('|')),
         ProtocolFailure::BadValue},
        {"deduction beyond sense", QStringLiteral("[SubtractScoreSuccess] 1e20"),
         ProtocolFailure::BadValue},
        {"name past the field cap",
         QStringLiteral("[ScoreSendFromClient] ") + longName.join(QLatin1Char('|')),
         ProtocolFailure::FieldTooLong},
        {"memo past the field cap",
         QStringLiteral("[ClientRecivedFiled] ") + QString(1025, QLatin1Char('m')),
         ProtocolFailure::FieldTooLong},
    };
    startServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestClient& pc = connectPc();
        pc.send(systemSet(QStringLiteral("陳小明"), 7));
        ASSERT_TRUE(pc.roundTrip());
        pc.send(c.message);
        EXPECT_TRUE(failedWith(pc, c.code));
        EXPECT_EQ(pc.unread(), QString());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE length(memos) > 1024")), 0);
    // At the cap itself a field is taken.
    TestClient& pc = connectPc();
    pc.send(systemSet(QStringLiteral("陳小明"), 7));
    pc.send(QStringLiteral("[ClientRecivedFiled] ") + QString(1024, QLatin1Char('m')));
    ASSERT_TRUE(pc.roundTrip());
    EXPECT_EQ(scalar(QStringLiteral("SELECT length(memos) FROM Survora")).toInt(), 1024);
}

// A student's text cannot forge records in the error log, and one address that keeps failing
// writes a handful of records a minute, not one per failure.
TEST_F(UnluckyNetwork, ErrorLogStaysReadableAndBounded) {
    startServer();
    TestClient& forger = connectPc(QStringLiteral("127.0.0.3"));
    forger.write("x\r\n\r\n" + QByteArray(82, '*') + "\r\n" +
                 cp950(QStringLiteral("錯誤模組：偽造")));
    ASSERT_TRUE(failedWith(forger, ProtocolFailure::MissingBlank));
    const QStringList lines = errorLog().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8) << errorLog().toStdString();
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("錯誤原因：訊息沒有空白分隔：x\\r\\n\\r\\n*")));

    for (int attempt = 0; attempt < 30; ++attempt) {
        TestClient& pc = connectPc(QStringLiteral("127.0.0.4"));
        pc.write("x");
        ASSERT_TRUE(pc.waitForClosed());
    }
    TestClient& other = connectPc(QStringLiteral("127.0.0.5"));
    other.write("x");
    ASSERT_TRUE(other.waitForClosed());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return errorRecords(QStringLiteral("Wsk1_DataArrival_Err")) == 1 + 5 + 1; }, 10000));
    EXPECT_EQ(errorLog().count(QStringLiteral("127.0.0.4")), 0)
        << "no count before the minute ends";
    server.reset();
    EXPECT_TRUE(errorLog().contains(
        QStringLiteral("來自 127.0.0.4 的錯誤紀錄一分鐘內超過 5 筆，另有 25 筆未寫入")));
}

// Connections per address and in total are capped on both sockets; one over the cap is closed
// at once, and the refusals of an address are logged once a minute, not once per attempt.
TEST_F(UnluckyNetwork, ConnectionsOverTheCapsAreClosedAndLoggedOnce) {
    context.settings.maxPerAddress = 2;
    context.settings.maxConnections = 3;
    startServer();
    // How each socket shows it serves a PC: the greeting, or the answer to its first word.
    const auto greeted = [](TestClient& pc) {
        return pc.waitFor(QStringLiteral("[ConnectionMode] Survora"));
    };
    const auto answered = [](TestClient& pc) {
        pc.write("SendFile");
        return pc.waitFor(QStringLiteral("AcceptFile"));
    };
    const struct {
        const char* name;
        std::function<quint16()> port;
        std::function<bool(TestClient&)> served;
        QString module;
    } sockets[] = {
        {"control", [this] { return server->controlPort(); }, greeted,
         QStringLiteral("Wsk1_Error_Error")},
        {"files", [this] { return server->filesPort(); }, answered,
         QStringLiteral("Wsk2_Error_Error")},
    };
    for (const auto& socket : sockets) {
        SCOPED_TRACE(socket.name);
        const auto attempt = [&](const char* ip) -> TestClient& {
            clients.push_back(std::make_unique<TestClient>(QString::fromLatin1(ip)));
            EXPECT_TRUE(clients.back()->connectTo(socket.port()));
            return *clients.back();
        };
        EXPECT_TRUE(socket.served(attempt("127.0.1.2")));
        EXPECT_TRUE(socket.served(attempt("127.0.1.2")));
        EXPECT_TRUE(attempt("127.0.1.2").waitForClosed());
        EXPECT_TRUE(attempt("127.0.1.2").waitForClosed());
        EXPECT_TRUE(socket.served(attempt("127.0.1.3")));
        EXPECT_TRUE(attempt("127.0.1.4").waitForClosed());
        EXPECT_EQ(errorRecords(socket.module), 2);
        clients.clear();
    }

    // The caps count the connections open now: after a burst of PCs came and went, as many
    // are served again from one address and in all.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<TestClient>> pcs;
        for (const char* ip : {"127.0.1.5", "127.0.1.5", "127.0.1.6"}) {
            pcs.push_back(std::make_unique<TestClient>(QString::fromLatin1(ip)));
            ASSERT_TRUE(pcs.back()->connectTo(server->controlPort()));
            EXPECT_TRUE(pcs.back()->waitFor(QStringLiteral("[ConnectionMode] Survora")));
        }
        for (const auto& pc : pcs)
            pc->close();
        EXPECT_TRUE(QTest::qWaitFor([this] { return server->connectedCount() == 0; }, 10000));
    }
}
