/*
 * Prepares the command tests. SetUp builds default settings on the test data directory, starts a
 * ControlServer on localhost and creates TeacherCommands on top of it. TearDown tears these down
 * in reverse order: the fake student PCs first, then the commands, the server and the database.
 * Helpers connect a StudentPc and register it with a ClientSystemSet line, disconnect it, mark
 * rows of the Survora table as selected, and read what a PC received.
 */
#include "CommandsFixture.h"

#include <QSignalSpy>
#include <QTest>

void CommandsFixture::SetUp() {
    TestDatabase::SetUp();
    context.settings = Settings::defaults(dataDir());
    // Port 0 lets the system pick free ports, so connectPc reads the control port back from the
    // server.
    context.settings.controlPort = 0;
    context.settings.filesPort = 0;
    server = std::make_unique<ControlServer>(context, dialogs);
    server->setListenAddress(QHostAddress(QHostAddress::LocalHost));
    ASSERT_TRUE(server->start());
    commands = std::make_unique<TeacherCommands>(context, dialogs, *server, lists);
}

void CommandsFixture::TearDown() {
    pcs.clear();
    commands.reset();
    server.reset();
    TestDatabase::TearDown();
}

StudentPc& CommandsFixture::connectPc(const QString& ip) {
    // Each PC lives behind a unique_ptr, so the returned reference stays valid when later calls
    // grow the vector.
    pcs.push_back(std::make_unique<StudentPc>(ip));
    StudentPc& pc = *pcs.back();
    EXPECT_TRUE(pc.connectTo(server->controlPort()));
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[ConnectionMode] Survora")));
    return pc;
}

StudentPc& CommandsFixture::registerPc(const QString& ip, const PcSetup& setup) {
    StudentPc& pc = connectPc(ip);
    // The seat fills both %1 places, and the other four values fill %2 to %5 in order, so seat 3
    // gives "PC-3,False,…,3".
    pc.send(QStringLiteral("[ClientSystemSet] PC-%1,%2,%3,%4,%5,%1")
                .arg(setup.seat)
                .arg(setup.disableZy ? QStringLiteral("True") : QStringLiteral("False"),
                     setup.subtractScore, setup.module, setup.name));
    // Registration is only checked once the round trip through the connection succeeds.
    EXPECT_TRUE(pc.roundTrip());
    return pc;
}

void CommandsFixture::disconnectPc(StudentPc& pc) {
    // The spy starts before close(), so a close reported immediately is still counted. The
    // 10-second wait covers a later report.
    QSignalSpy closed(server.get(), &ControlServer::elementClosed);
    pc.close();
    EXPECT_TRUE(closed.count() > 0 || closed.wait(10000));
}

void CommandsFixture::select(const QStringList& ips) {
    // Every row is cleared first, so only the listed IPs end up selected. Each IP is a bound
    // value.
    exec(QStringLiteral("UPDATE Survora SET Selected = 0"));
    for (const QString& ip : ips)
        exec(QStringLiteral("UPDATE Survora SET Selected = 1 WHERE IP_ADD = ?"), {ip});
}

// roundTrip stores in before the text the PC had received. A failure message names the PC's IP.
QString CommandsFixture::receivedBy(StudentPc& pc) {
    QString before;
    EXPECT_TRUE(pc.roundTrip(&before)) << pc.ip().toStdString();
    return before;
}
