#include "DeafPeer.h"
#include "OaServerFixture.h"
#include "store/ErrorLog.h"
#include "store/TextCodec.h"
#include "wire/ProtocolFailure.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>

namespace {
QByteArray cp950(const QString& text) {
    return TextCodec::cp950().encode(text);
}

const QString kSchoolReply = QStringLiteral("[SchoolName] 市立高中,123456");
} // namespace

// Office-test PCs whose messages reach the console in pieces with pauses between them, several
// in one write, or not readable at all. The pauses are deliberate; what is asserted does not
// depend on the console keeping pace with them, and a generous grace keeps a busy machine from
// turning a pause into a failure.
class OaFramingTest : public OaServerFixture {
protected:
    void SetUp() override {
        OaServerFixture::SetUp();
        context.settings.graceMs = 30000;
    }

    // Everything the console does for the PCs besides answering them, in order, as text.
    void recordEvents() {
        QObject::connect(
            server.get(), &OaDispatchServer::logged, server.get(),
            [this](const OaLine& line, const QDateTime&) {
                static const char* const kPanes[] = {"online", "offline", "sent", "errors", "log"};
                events << QLatin1String(kPanes[static_cast<int>(line.pane)]) + QLatin1Char(':') +
                              line.text;
            });
        QObject::connect(server.get(), &OaDispatchServer::computerNameReported, server.get(),
                         [this](const QString& entry) { events << "name:" + entry; });
        QObject::connect(server.get(), &OaDispatchServer::noticeReceived, server.get(),
                         [this](const OaPeer& from, const QString& text, int style) {
                             events
                                 << QStringLiteral("notice:%1:%2:%3").arg(from.ip, text).arg(style);
                         });
    }

    QString errorLog() const {
        QFile file(QDir(dataDir()).filePath(QString::fromLatin1(ErrorLog::kFileName)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Records of `module` in the error log, counted by their own lines: an escaped text that
    // merely looks like one does not count.
    int errorRecords(const QString& module) const {
        return static_cast<int>(
            errorLog().split(QStringLiteral("\r\n")).count(QStringLiteral("錯誤模組：") + module));
    }

    // The PC is closed by the console and the failure is logged with `code`.
    bool failedWith(TestClient& pc, ProtocolFailure::Code code) {
        return pc.waitForClosed() &&
               QTest::qWaitFor(
                   [&] { return errorLog().contains(QStringLiteral("錯誤代碼：%1").arg(code)); },
                   10000);
    }

    QStringList events;
};

// Each message is handled whole and once, in the order sent, however its bytes arrive: cut by a
// pause in its head, in its body where the body cannot be whole yet, or together with the next
// one in a single write. `%1` in the expected texts stands for the PC's address.
TEST_F(OaFramingTest, MessagesInPiecesOrTogetherAreEachHandledOnce) {
    const QString login = QStringLiteral("[EnterMode] OA_CAI,PC-3,A1,王小明,資訊一甲");
    const QString tag = QStringLiteral("PC-3,A1,王小明,資訊一甲");
    const QString accepted = QStringLiteral("online:   電腦IP位址：%1 已連線...");
    const QString confirmed =
        QStringLiteral("sent:   試卷編號：W0001 已確實被派送到 IP位址：%1 的電腦");
    const struct {
        const char* name;
        QList<QByteArray> writes; // with a pause between each two
        QString answer;           // what the PC's messages are answered with
        QStringList events;
        QString tag;
    } cases[] = {
        {"head cut by a pause", {"[AskSch", "oolCod] "}, kSchoolReply, {}, {}},
        {"head cut before its blank", {"[AskSchoolCod]", " "}, kSchoolReply, {}, {}},
        {"mode cut by a pause", {cp950(login).left(16), cp950(login).mid(16)}, {}, {accepted}, tag},
        {"client tag cut by a pause",
         {cp950(login).left(24), cp950(login).mid(24)},
         {},
         {accepted},
         tag},
        {"student message before its colon",
         {cp950(QStringLiteral("[Message] 老師，請過來")), ":64"},
         {},
         {QStringLiteral("notice:%1:老師，請過來:64")},
         {}},
        {"host text before its colon", {"[HOST] 127.0.0.1", ":690"}, {}, {}, {}},
        {"confirmation after its blank", {"[GetTestDataSuccess] ", "W0001"}, {}, {confirmed}, {}},
        {"computer name after its blank",
         {"[ComputerName] ", "PC-03"},
         {},
         {QStringLiteral("name:%1,PC-03")},
         {}},
        {"two messages in one write",
         {cp950(QStringLiteral("[GetTestDataSuccess] W0001[Message] 好了:64"))},
         {},
         {confirmed, QStringLiteral("notice:%1:好了:64")},
         {}},
        {"three in one write, the last cut by a pause",
         {cp950(login + QStringLiteral("[AskSchoolCod] [ComputerName] ")), "PC-03"},
         kSchoolReply,
         {accepted, QStringLiteral("name:%1,PC-03")},
         tag},
    };
    startServer();
    recordEvents();
    int host = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ip = QStringLiteral("127.0.2.%1").arg(host++);
        TestClient& pc = connectPc(ip);
        ASSERT_TRUE(pc.waitFor(QStringLiteral("False")));
        events.clear();
        for (qsizetype i = 0; i < c.writes.size(); ++i) {
            if (i > 0)
                QTest::qWait(150);
            pc.write(c.writes[i]);
        }
        // The probe's answer comes after everything the PC's messages were answered with.
        pc.send(QStringLiteral("[AskSchoolCod] "));
        QString before;
        ASSERT_TRUE(pc.waitFor(c.answer + kSchoolReply, &before));
        EXPECT_EQ(before, QString()) << "answered once";
        EXPECT_EQ(pc.unread(), QString());
        QStringList expected;
        for (const QString& event : c.events)
            expected << event.arg(ip);
        EXPECT_EQ(events, expected);
        ASSERT_TRUE(server->peer(ip));
        EXPECT_EQ(server->peer(ip)->tag, c.tag);
        EXPECT_TRUE(pc.isConnected());
    }
    EXPECT_EQ(lines(OaPane::Errors), QStringList{});
    EXPECT_EQ(errorLog(), QString());
}

// What the console cannot read closes that connection, with the forced-close line in the errors
// pane and a record of the failure in the error log; a tail that never becomes whole waits no
// longer than the grace. The PCs beside it are not disturbed.
TEST_F(OaFramingTest, UnreadableOrUnfinishedMessagesCloseOnlyThatConnection) {
    context.settings.graceMs = 300;
    context.settings.bufferCap = 4096;
    const QString forced = QStringLiteral("   電腦IP位址：%1 發生連線錯誤，連線強制關閉");
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<ProtocolFailure::Code> code; // none: a refusal of the mode, not a failure
        QStringList errors;
    } cases[] = {
        {"head that never gets its blank", "[AskSch", ProtocolFailure::MissingBlank, {forced}},
        {"message that never gets its colon",
         "[Message] 老師",
         ProtocolFailure::TooFewFields,
         {forced}},
        {"mode that never ends",
         "[EnterMode] OA_C",
         std::nullopt,
         {QStringLiteral("   電腦IP位址：%1 連線發生錯誤，因為電腦位址以不明模式登入"), forced}},
        {"bytes with no command", "\x01\x02\xff[garbage", ProtocolFailure::MissingBlank, {forced}},
        {"computer name past the field cap",
         "[ComputerName] " + QByteArray(1025, 'n'),
         ProtocolFailure::FieldTooLong,
         {forced}},
        {"client tag field past the field cap",
         "[EnterMode] OA_CAI,PC-3," + QByteArray(1025, 'i') + ",A1",
         ProtocolFailure::FieldTooLong,
         {forced}},
        {"flood that never forms a message",
         "[Message] " + QByteArray(1024 * 1024, 'x'),
         ProtocolFailure::BufferOverflow,
         {forced}},
    };
    startServer();
    TestClient& bystander = loginPc(QStringLiteral("127.0.0.2"));
    int host = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        const QString ip = QStringLiteral("127.0.3.%1").arg(host++);
        TestClient& pc = connectPc(ip);
        pc.write(c.bytes);
        if (c.code)
            EXPECT_TRUE(failedWith(pc, *c.code));
        else
            EXPECT_TRUE(pc.waitForClosed());
        QStringList expected;
        for (const QString& line : c.errors)
            expected << line.arg(ip);
        EXPECT_EQ(lines(OaPane::Errors), expected);
        EXPECT_FALSE(server->pcs().contains(ip));
        EXPECT_TRUE(roundTrip(bystander));
    }
    EXPECT_EQ(server->connectedCount(), 1);
}

// A student's bytes cannot forge records in the error log, and an address that keeps failing
// writes a handful of records a minute, then one count, not a record per failure.
TEST_F(OaFramingTest, ErrorLogStaysReadableAndBounded) {
    context.settings.logPerMinute = 3;
    startServer();
    TestClient& forger = connectPc(QStringLiteral("127.0.4.2"));
    forger.write(cp950(QStringLiteral("x\r\n錯誤模組：OA_Wsk1_DataArrival_Err")));
    ASSERT_TRUE(failedWith(forger, ProtocolFailure::MissingBlank));
    EXPECT_EQ(errorRecords(QStringLiteral("OA_Wsk1_DataArrival_Err")), 1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("訊息沒有空白分隔：x\\r\\n錯誤模組：")));

    for (int attempt = 0; attempt < 8; ++attempt) {
        TestClient& pc = connectPc(QStringLiteral("127.0.4.3"));
        pc.write("x");
        ASSERT_TRUE(pc.waitForClosed());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return errorRecords(QStringLiteral("OA_Wsk1_DataArrival_Err")) == 1 + 3; }, 10000));
    // Every failure still reaches the teacher's errors pane.
    EXPECT_EQ(lines(OaPane::Errors).size(), 1 + 8);
    server.reset();
    EXPECT_TRUE(errorLog().contains(
        QStringLiteral("來自 127.0.4.3 的錯誤紀錄一分鐘內超過 3 筆，另有 5 筆未寫入")));
}

// Connections per address and in all are capped: one over a cap is closed at once without the
// greeting and gets no node, and the refusals of an address are logged once a minute.
TEST_F(OaFramingTest, ConnectionsOverTheCapsAreClosedWithoutAGreeting) {
    context.settings.maxPerAddress = 2;
    context.settings.maxConnections = 3;
    startServer();
    const auto refused = [this](const QString& ip) {
        clients.push_back(std::make_unique<TestClient>(ip));
        TestClient& pc = *clients.back();
        return pc.connectTo(server->port()) && pc.waitForClosed() && pc.received().isEmpty();
    };
    connectPc(QStringLiteral("127.0.5.2"));
    connectPc(QStringLiteral("127.0.5.2"));
    EXPECT_TRUE(refused(QStringLiteral("127.0.5.2")));
    EXPECT_TRUE(refused(QStringLiteral("127.0.5.2")));
    TestClient& third = connectPc(QStringLiteral("127.0.5.3"));
    EXPECT_TRUE(refused(QStringLiteral("127.0.5.4")));
    EXPECT_EQ(server->connectedCount(), 3);
    EXPECT_EQ(server->pcs().addresses(),
              (QStringList{QStringLiteral("127.0.5.2"), QStringLiteral("127.0.5.3")}));
    EXPECT_EQ(errorRecords(QStringLiteral("OA_Wsk1_Error")), 2);
    // A place that frees up is served again.
    third.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->connectedCount() == 2; }, 10000));
    EXPECT_TRUE(roundTrip(connectPc(QStringLiteral("127.0.5.4"))));
}

// "EnterMode" is the mode, optionally a client tag of any length: a short tag is whole at once
// (the grace here is longer than the test waits), and a tag that a pause cut is completed by its
// rest without a second line.
TEST_F(OaFramingTest, AShortClientTagIsWholeAndACutOneIsCompleted) {
    context.settings.graceMs = 120000;
    startServer();
    recordEvents();
    const QString accepted = QStringLiteral("online:   電腦IP位址：%1 已連線...");
    TestClient& shortTag = connectPc(QStringLiteral("127.0.6.2"));
    ASSERT_TRUE(shortTag.waitFor(QStringLiteral("False")));
    shortTag.send(QStringLiteral("[EnterMode] OA_CAI,PC-3"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return events.contains(accepted.arg(QStringLiteral("127.0.6.2"))); }, 30000));
    EXPECT_EQ(server->peer(QStringLiteral("127.0.6.2"))->tag, QStringLiteral("PC-3"));

    events.clear();
    TestClient& cut = connectPc(QStringLiteral("127.0.6.3"));
    ASSERT_TRUE(cut.waitFor(QStringLiteral("False")));
    const QByteArray login = cp950(QStringLiteral("[EnterMode] OA_CAI,PC-4,A1,王小明,資訊一甲"));
    const qsizetype inTheName = login.indexOf(cp950(QStringLiteral("小明")));
    cut.write(login.left(inTheName));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 30000));
    QTest::qWait(150);
    cut.write(login.mid(inTheName));
    ASSERT_TRUE(roundTrip(cut));
    EXPECT_EQ(events, QStringList{accepted.arg(QStringLiteral("127.0.6.3"))});
    EXPECT_EQ(server->peer(QStringLiteral("127.0.6.3"))->tag,
              QStringLiteral("PC-4,A1,王小明,資訊一甲"));
    EXPECT_TRUE(cut.isConnected());
    EXPECT_EQ(errorLog(), QString());
}

// A client that sends and never reads what the console answers is closed at the output cap, with
// the forced-close line; the console's memory stays bounded.
TEST_F(OaFramingTest, AClientThatNeverReadsIsClosedAtTheOutputCap) {
    context.settings.outputCap = 64 * 1024;
    startServer();
    TestClient& bystander = loginPc(QStringLiteral("127.0.7.2"));
    // Long answers fill the system's buffers sooner.
    const QString name = context.school.name;
    context.school.name = QString(2000, QChar(0x6821));
    DeafPeer deaf(QStringLiteral("127.0.7.3"), server->port());
    ASSERT_TRUE(deaf.isConnected());
    const QByteArray requests = QByteArray("[AskSchoolCod] ").repeated(64);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !deaf.write(requests); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return errorLog().contains(
                QStringLiteral("錯誤代碼：%1").arg(ProtocolFailure::OutputPiledUp));
        },
        10000));
    EXPECT_EQ(lines(OaPane::Errors),
              QStringList{QStringLiteral("   電腦IP位址：127.0.7.3 發生連線錯誤，連線強制關閉")});
    context.school.name = name;
    EXPECT_TRUE(roundTrip(bystander));
}
