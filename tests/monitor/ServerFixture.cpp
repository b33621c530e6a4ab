/*
 * Gives each server test default settings under its own data directory, ports set to 0 and a fixed
 * school name and code. startServer binds a ControlServer to localhost with the stub owner, and
 * the connect helpers add TestClients that the fixture owns until TearDown.
 */
#include "ServerFixture.h"

#include "store/ErrorLog.h"

#include <QFile>

void ServerFixture::SetUp() {
    TestDatabase::SetUp();
    context.settings = Settings::defaults(dataDir());
    // Port 0 lets the system pick a free port; startServer then checks the port it got is not 0.
    context.settings.controlPort = 0;
    context.settings.filesPort = 0;
    context.school.name = QStringLiteral("市立測試國中");
    context.school.code = QStringLiteral("123456");
}

void ServerFixture::TearDown() {
    // Clients go first, then the server, then the database.
    clients.clear();
    server.reset();
    TestDatabase::TearDown();
}

ControlServer& ServerFixture::startServer() {
    server = std::make_unique<ControlServer>(context, dialogs);
    server->setListenAddress(QHostAddress(QHostAddress::LocalHost));
    server->setOwner(&owner);
    EXPECT_TRUE(server->start());
    EXPECT_NE(server->controlPort(), 0);
    return *server;
}

TestClient& ServerFixture::connectPc(const QString& ip) {
    clients.push_back(std::make_unique<TestClient>(ip));
    TestClient& client = *clients.back();
    EXPECT_TRUE(client.connectTo(server->controlPort()));
    EXPECT_TRUE(client.waitFor(QStringLiteral("[ConnectionMode] Survora")));
    return client;
}

TestClient& ServerFixture::connectFilePc(const QString& ip) {
    clients.push_back(std::make_unique<TestClient>(ip));
    EXPECT_TRUE(clients.back()->connectTo(server->filesPort()));
    return *clients.back();
}

int ServerFixture::elementOf(const TestClient& client) const {
    // A connected element serves the client whose local port equals its peer port; 0 means none
    // matched.
    for (const ControlServer::ElementInfo& element : server->elements()) {
        if (element.state == ElementState::Connected && element.peerPort == client.localPort())
            return element.index;
    }
    return 0;
}

QString ServerFixture::systemSet(const QString& name, int seat, const QString& module) {
    // systemSet("甲", 5) gives "[ClientSystemSet] PC-5,True,2,主程式,甲,5": the middle arg fills %2 and
    // %3, the last fills %4.
    return QStringLiteral("[ClientSystemSet] PC-%1,True,2,%2,%3,%4")
        .arg(seat)
        .arg(module, name)
        .arg(seat);
}

// A missing log reads as empty, so errorRecords then counts 0.
QString ServerFixture::errorLog() const {
    QFile file(ErrorLog(dataDir()).path());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

int ServerFixture::errorRecords(const QString& module) const {
    return static_cast<int>(errorLog().count(QStringLiteral("錯誤模組：") + module));
}
