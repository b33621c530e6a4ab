/*
 * Runs the dispatch server on localhost for tests and drives it with test clients. SetUp fills the
 * shared AppContext with default settings for the fixture's data directory, port 0, office work
 * mode and a school name and code. startServer must run before connectPc or loginPc, because those
 * read server->port(). Every line the server logs is appended to `logged`, which lines() filters
 * by pane. TearDown drops the clients, then the server, then the base fixture.
 */
#include "OaServerFixture.h"

#include <QTest>

void OaServerFixture::SetUp() {
    OaFixture::SetUp();
    context.settings = Settings::defaults(dataDir());
    // Port 0 lets the listen take a free port, which connectPc reads back through server->port().
    context.settings.oaPort = 0;
    context.mode.workMode = WorkMode::office();
    // roundTrip waits for exactly this name and code, so the two must stay in step.
    context.school = {QStringLiteral("市立高中"), QStringLiteral("123456")};
}

void OaServerFixture::TearDown() {
    clients.clear();
    server.reset();
    OaFixture::TearDown();
}

void OaServerFixture::startServer() {
    server = std::make_unique<OaDispatchServer>(context);
    server->setListenAddress(QHostAddress(QHostAddress::LocalHost));
    // The receiver is the server itself, so this connection goes away when TearDown resets the
    // server.
    QObject::connect(server.get(), &OaDispatchServer::logged, server.get(),
                     [this](const OaLine& line, const QDateTime&) { logged << line; });
    const std::optional<QString> failure = server->listen();
    // An ASSERT in a void helper returns only from startServer, not from the calling test. The
    // streamed message is built only on failure, so failure is never dereferenced when empty.
    ASSERT_FALSE(failure) << failure->toStdString();
}

TestClient& OaServerFixture::connectPc(const QString& ip) {
    clients.push_back(std::make_unique<TestClient>(ip));
    // Each client is held by unique_ptr, so the returned reference stays valid when the vector
    // grows.
    TestClient& pc = *clients.back();
    EXPECT_TRUE(pc.connectTo(server->port()));
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[ConnectionMode] LinkCondi=")));
    return pc;
}

TestClient& OaServerFixture::loginPc(const QString& ip, const QString& student) {
    TestClient& pc = connectPc(ip);
    const QString host = QStringLiteral("PC-") + ip.section(QLatin1Char('.'), 3);
    pc.send(QStringLiteral("[EnterMode] OA_CAI,%1,A123456789,%2,資訊一甲").arg(host, student));
    EXPECT_TRUE(roundTrip(pc));
    return pc;
}

bool OaServerFixture::roundTrip(TestClient& pc) {
    pc.send(QStringLiteral("[AskSchoolCod] "));
    return pc.waitFor(QStringLiteral("[SchoolName] 市立高中,123456"));
}

bool OaServerFixture::waitForNodes(int count) {
    // Polls for up to 10000 ms while processing events, so the server can accept and register
    // nodes in the meantime.
    return QTest::qWaitFor([&] { return server->pcs().rowCount() == count; }, 10000);
}

QStringList OaServerFixture::lines(OaPane pane) const {
    QStringList texts;
    for (const OaLine& line : logged) {
        if (line.pane == pane)
            texts << line.text;
    }
    return texts;
}
