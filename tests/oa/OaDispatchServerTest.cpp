/*
 * Exercises OaDispatchServer through real sockets on loopback addresses, using the fixture's test
 * clients, recorded dialogs and pane lines. The tests follow a connection from accept and
 * greeting, through login, messages and teacher commands, to a quit, a close or a forced close.
 * They check what each step leaves in the elements list, the node tree of pcs(), the panes and the
 * files of the data folder. Periodic behaviour is driven by calling tick() directly or by waiting
 * for it. Plain sockets and QTcpServer cover a stuck close, a taken port and the outgoing host
 * link.
 */
#include "logic/oa/OaConsoleCommands.h"
#include "OaServerFixture.h"
#include "server/ConnectedListFile.h"
#include "server/HostLink.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class OaDispatchServerTest : public OaServerFixture {
protected:
    // Waits with the event loop running, so the server can process accepts and closes, for up to
    // ten seconds.
    bool waitConnected(int count) {
        return QTest::qWaitFor([&] { return server->connectedCount() == count; }, 10000);
    }
};

TEST_F(OaDispatchServerTest, GreetingCarriesTheConnectionConditionAndEachAddressGetsOneNode) {
    startServer();
    TestClient& first = connectPc(QStringLiteral("127.0.0.2"));
    // The greeting carries the link condition as it stood when the PC connected; setting it later
    // only changes later greetings.
    EXPECT_EQ(first.received(), QStringLiteral("[ConnectionMode] LinkCondi=False"));
    server->setLinkCondition(true);
    TestClient& second = connectPc(QStringLiteral("127.0.0.3"));
    EXPECT_EQ(second.received(), QStringLiteral("[ConnectionMode] LinkCondi=True"));
    connectPc(QStringLiteral("127.0.0.3"));
    EXPECT_EQ(server->pcs().addresses(),
              (QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));
    EXPECT_EQ(server->connectedCount(), 3);
}

TEST_F(OaDispatchServerTest, ClosedSlotsAreReusedLowestFirst) {
    startServer();
    connectPc(QStringLiteral("127.0.0.2"));
    TestClient& second = connectPc(QStringLiteral("127.0.0.3"));
    connectPc(QStringLiteral("127.0.0.4"));
    second.close();
    ASSERT_TRUE(waitConnected(2));
    // Slots were .2, .3 and .4. Closing .3 frees the second slot, so .5 takes it and .6 is
    // appended as the fourth.
    connectPc(QStringLiteral("127.0.0.5"));
    connectPc(QStringLiteral("127.0.0.6"));
    QStringList ips;
    for (const OaDispatchServer::Element& element : server->elements())
        ips << element.ip;
    EXPECT_EQ(ips, (QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.5"),
                                QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.6")}));
}

TEST_F(OaDispatchServerTest, AcceptedLoginIsLoggedAndTagsTheConnection) {
    startServer();
    server->setLinkCondition(true);
    loginPc(QStringLiteral("127.0.0.2"), QStringLiteral("林怡君"));
    EXPECT_EQ(lines(OaPane::Online),
              QStringList{QStringLiteral(
                  "   學生：林怡君  電腦名稱：PC-2  電腦IP位址：127.0.0.2 已連線...")});
    // The element keeps the whole login tag, from which later lines take the student and computer
    // names.
    EXPECT_EQ(server->elements().constFirst().tag,
              QStringLiteral("PC-2,A123456789,林怡君,資訊一甲"));
}

// The refusal reaches the PC before the console closes the connection; the others go on.
TEST_F(OaDispatchServerTest, WrongModeIsRefusedOnTheWireLoggedAndClosed) {
    startServer();
    TestClient& other = loginPc(QStringLiteral("127.0.0.2"));
    TestClient& typing = connectPc(QStringLiteral("127.0.0.3"));
    typing.send(QStringLiteral("[EnterMode] OA_Keyin,PC-3,A1,王小明,資訊一甲"));
    EXPECT_TRUE(typing.waitFor(QStringLiteral("[Error] 僅接受 ZRB_OA 網路會考模式連線")));
    EXPECT_TRUE(typing.waitForClosed());
    // Nothing follows the refusal, so the error reply is the last thing this PC receives.
    EXPECT_EQ(typing.unread(), QString());
    EXPECT_EQ(lines(OaPane::Errors),
              (QStringList{QStringLiteral("   電腦IP位址：127.0.0.3 連線模式錯誤，因為電腦位址以 "
                                          "中文輸入模式登入"),
                           QStringLiteral("   電腦IP位址：127.0.0.3 發生連線錯誤，連線強制關閉")}));
    // The refused PC's node is removed, leaving only the PC that logged in properly.
    EXPECT_TRUE(waitForNodes(1));
    EXPECT_EQ(server->pcs().addresses(), QStringList{QStringLiteral("127.0.0.2")});
    // The other PC still gets answers after the forced close.
    EXPECT_TRUE(roundTrip(other));
}

TEST_F(OaDispatchServerTest, SplitMessagesAreAnsweredOnceAndMergedOnesEach) {
    startServer();
    TestClient& pc = loginPc(QStringLiteral("127.0.0.2"));
    QSignalSpy names(server.get(), &OaDispatchServer::computerNameReported);

    // Sent one byte at a time: the command must be answered once, when it is complete.
    pc.writeBytewise(QByteArrayLiteral("[AskSchoolCod] "));
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[SchoolName] 市立高中,123456")));
    // Three messages in one write, with the school query between two name reports. Each is handled
    // in order, giving two name signals and one reply.
    pc.write(QByteArrayLiteral("[ComputerName] PC-02[AskSchoolCod] [ComputerName] PC-02b"));
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[SchoolName] 市立高中,123456")));
    ASSERT_TRUE(roundTrip(pc));
    // Nothing is left after the round trip, so each query got exactly one SchoolName answer.
    EXPECT_EQ(pc.unread(), QString());
    ASSERT_EQ(names.count(), 2);
    EXPECT_EQ(names.at(0).at(0).toString(), QStringLiteral("127.0.0.2,PC-02"));
    EXPECT_EQ(names.at(1).at(0).toString(), QStringLiteral("127.0.0.2,PC-02b"));
    // Name reports and queries leave the peer connected.
    EXPECT_TRUE(server->peer(QStringLiteral("127.0.0.2")));
}

// Bytes the console cannot read close that connection only, with the errors pane's line.
TEST_F(OaDispatchServerTest, UnreadableBytesCloseOnlyThatConnection) {
    startServer();
    TestClient& good = loginPc(QStringLiteral("127.0.0.2"));
    const QByteArray unreadable[] = {
        QByteArrayLiteral("\x01\x02garbage\xff"),
        QByteArrayLiteral("[Message] a message without its style"),
        QByteArrayLiteral("[AskSchoolCod]"),
    };
    int number = 3;
    for (const QByteArray& bytes : unreadable) {
        SCOPED_TRACE(bytes.toStdString());
        // Cleared so the errors pane holds only this case's line.
        logged.clear();
        const QString ip = QStringLiteral("127.0.0.%1").arg(number++);
        TestClient& bad = connectPc(ip);
        bad.write(bytes);
        EXPECT_TRUE(bad.waitForClosed());
        EXPECT_EQ(
            lines(OaPane::Errors),
            QStringList{QStringLiteral("   電腦IP位址：%1 發生連線錯誤，連線強制關閉").arg(ip)});
        EXPECT_FALSE(server->pcs().contains(ip));
        EXPECT_TRUE(roundTrip(good));
    }
    // These failures are also written to KeyinErrMsg.log in the data folder.
    EXPECT_TRUE(QFile::exists(QDir(dataDir()).filePath(QStringLiteral("KeyinErrMsg.log"))));
}

// A command the console does not know is written to the error log, a handful a minute per
// address, and the client keeps its connection.
TEST_F(OaDispatchServerTest, UnknownCommandsAreLoggedAndTheClientStays) {
    startServer();
    TestClient& pc = loginPc(QStringLiteral("127.0.0.2"));
    // Each command is followed by a round trip, so the server has handled it before the next one
    // is sent.
    for (int i = 0; i < 20; ++i) {
        pc.send(QStringLiteral("[Unknown%1] command").arg(i));
        ASSERT_TRUE(roundTrip(pc));
    }
    EXPECT_TRUE(pc.isConnected());
    // Unknown commands go to the log file only, not to the errors pane.
    EXPECT_EQ(lines(OaPane::Errors), QStringList{});
    QFile log(QDir(dataDir()).filePath(QStringLiteral("KeyinErrMsg.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log holds as many entries as the per-minute limit in the settings, not one per command
    // sent.
    EXPECT_EQ(text.count(QStringLiteral("不明的指令：[Unknown")), context.settings.logPerMinute);
}

// A socket that began an orderly close stays closing until the bytes queued for its peer are
// handed over: for ever when the PC never reads, and nothing reports it. Here the console's
// socket toward a PC that reads nothing is made to close that way. The once-a-second
// housekeeping ends the connection as a PC that went: the offline line, the element closed, the
// node gone.
TEST_F(OaDispatchServerTest, AConnectionStuckClosingIsEndedByTheHousekeeping) {
    // The sixteen chunks below total about 16 MiB, well under this cap, so each sendTo is expected
    // to succeed and queue its data.
    context.settings.outputCap = 64 * 1024 * 1024;
    startServer();
    // A plain socket with a small receive buffer that nobody reads.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Closes the descriptor on every exit, including a failed ASSERT.
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The same struct is then reused as the destination: the server's port on 127.0.0.1.
    address.sin_port = htons(server->port());
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(waitConnected(1));
    // Far more than the system's buffers hold: the rest waits in the console's socket.
    const QString chunk = QStringLiteral("[Message] ") + QString(1024 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(server->sendTo(QStringLiteral("127.0.0.2"), chunk));

    // The server owns only this one socket, so the first socket in the list is the PC's.
    const QList<QTcpSocket*> sockets = server->findChildren<QTcpSocket*>();
    ASSERT_EQ(sockets.size(), 1);
    // With data still unwritten, Qt's disconnectFromHost puts the socket in ClosingState until
    // that data is handed over.
    sockets.constFirst()->disconnectFromHost();
    ASSERT_EQ(server->elements().constFirst().state, ElementState::Closing);
    // A closing element no longer counts as connected, though its node remains until the
    // housekeeping ends it.
    EXPECT_EQ(server->connectedCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server->elements().constFirst().state == ElementState::Closed; }, 10000));
    EXPECT_TRUE(waitForNodes(0));
    EXPECT_EQ(lines(OaPane::Offline),
              QStringList{QStringLiteral("   電腦IP位址：127.0.0.2 已離線...")});
}

TEST_F(OaDispatchServerTest, QuitAndPeerCloseLogTheOfflineLineAndRemoveTheNode) {
    startServer();
    server->setLinkCondition(true);
    TestClient& quitting = loginPc(QStringLiteral("127.0.0.2"), QStringLiteral("林怡君"));
    TestClient& leaving = loginPc(QStringLiteral("127.0.0.3"), QStringLiteral("王小明"));
    quitting.send(QStringLiteral("[QUIT] "));
    // A PC that sends QUIT is closed by the console; the other PC closes the connection itself.
    EXPECT_TRUE(quitting.waitForClosed());
    leaving.close();
    ASSERT_TRUE(waitForNodes(0));
    // Both ways of leaving log the same offline line, naming the student and computer from the
    // login tag.
    EXPECT_EQ(lines(OaPane::Offline),
              (QStringList{QStringLiteral("   學生：林怡君  電腦名稱：PC-2   電腦IP位址：127.0.0.2 "
                                          "已離線..."),
                           QStringLiteral("   學生：王小明  電腦名稱：PC-3   電腦IP位址：127.0.0.3 "
                                          "已離線...")}));
    EXPECT_EQ(server->connectedCount(), 0);
}

TEST_F(OaDispatchServerTest, StudentMessageIsToldWithItsSender) {
    startServer();
    TestClient& pc = loginPc(QStringLiteral("127.0.0.2"), QStringLiteral("林怡君"));
    QList<std::tuple<QString, QString, int>> notices;
    // The server is the context object, so the lambda is dropped together with the server.
    QObject::connect(server.get(), &OaDispatchServer::noticeReceived, server.get(),
                     [&](const OaPeer& from, const QString& text, int style) {
                         notices.append({from.student(), text, style});
                     });
    // The number after the last colon is the style, 16 here; the rest is the message text.
    pc.send(QStringLiteral("[Message] 老師，我的電腦當機了:16"));
    ASSERT_TRUE(roundTrip(pc));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.constFirst(), std::make_tuple(QStringLiteral("林怡君"),
                                                    QStringLiteral("老師，我的電腦當機了"), 16));
}

TEST_F(OaDispatchServerTest, TeacherCommandsReachTheChosenPc) {
    startServer();
    TestClient& pc = loginPc(QStringLiteral("127.0.0.2"));
    TestClient& other = loginPc(QStringLiteral("127.0.0.3"));
    OaConsoleCommands commands(*server, dialogs);

    // Each queued input answers the prompt of the next privateMessage call.
    dialogs.inputs.enqueue(QStringLiteral("請準備開始考試"));
    commands.privateMessage(QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[PM] 請準備開始考試")));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("請輸入PM訊息"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("對127.0.0.2 的私人訊息"));
    // An empty message, followed by a cancelled prompt: the empty text before ReportComputerName
    // shows that neither of these sent anything.
    dialogs.inputs.enqueue(QString());
    commands.privateMessage(QStringLiteral("127.0.0.2"));
    dialogs.inputs.enqueue(std::nullopt);
    commands.privateMessage(QStringLiteral("127.0.0.2")); // cancelled
    commands.queryComputerName(QStringLiteral("127.0.0.2"));
    QString before;
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[ReportComputerName] "), &before));
    EXPECT_EQ(before, QString());

    commands.disconnectPc(QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(pc.waitForClosed());
    EXPECT_EQ(server->pcs().addresses(), QStringList{QStringLiteral("127.0.0.3")});
    EXPECT_EQ(lines(OaPane::Offline),
              QStringList{QStringLiteral("   電腦IP位址：127.0.0.2 已離線...")});
    // One entry per socket, compared as exact text; the middle entry, 0, differs from the other
    // two after the disconnect.
    EXPECT_EQ(commands.socketStates(),
              (QStringList{QStringLiteral("Winsock(0)=2"), QStringLiteral("Winsock(1)=0"),
                           QStringLiteral("Winsock(2)=7")}));
    // A PC that has gone is named in the errors pane.
    commands.queryComputerName(QStringLiteral("127.0.0.2"));
    // Querying a PC that has gone writes one line to the errors pane and sends nothing.
    EXPECT_EQ(lines(OaPane::Errors).size(), 1);
    EXPECT_TRUE(roundTrip(other));
}

TEST_F(OaDispatchServerTest, DisconnectAllDropsEverySlotAndSaysSoWhenThereIsNone) {
    startServer();
    TestClient& first = loginPc(QStringLiteral("127.0.0.2"));
    TestClient& second = loginPc(QStringLiteral("127.0.0.3"));
    OaConsoleCommands commands(*server, dialogs);
    commands.disconnectAll();
    EXPECT_TRUE(first.waitForClosed());
    EXPECT_TRUE(second.waitForClosed());
    EXPECT_TRUE(server->elements().isEmpty());
    EXPECT_TRUE(server->pcs().isEmpty());
    // Dropping connected PCs shows no dialog; only the call with nothing to drop does.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    commands.disconnectAll();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("目前沒有連線中的學生電腦")});
    // The next PC starts at the first slot again.
    connectPc(QStringLiteral("127.0.0.4"));
    // Slots are counted from 1, and emptying the list resets the numbering.
    EXPECT_EQ(server->elements().constFirst().index, 1);
}

TEST_F(OaDispatchServerTest, CheckAllToggleFlipsEveryNodeAndTheCaption) {
    startServer();
    connectPc(QStringLiteral("127.0.0.2"));
    connectPc(QStringLiteral("127.0.0.3"));
    OaConsoleCommands commands(*server, dialogs);
    // The caption shows what the next toggle will do.
    EXPECT_EQ(commands.checkCaption(), QStringLiteral("清單全選"));
    commands.toggleCheckAll();
    EXPECT_EQ(server->pcs().checkedAddresses().size(), 2);
    EXPECT_EQ(commands.checkCaption(), QStringLiteral("清單取消全選"));
    commands.toggleCheckAll();
    EXPECT_TRUE(server->pcs().checkedAddresses().isEmpty());
}

// Every tenth tick writes the connected PCs, under a temporary name first; an empty tree
// writes nothing.
TEST_F(OaDispatchServerTest, TenthTickSavesTheListOnlyWithPcsConnected) {
    startServer();
    const QString path = QDir(dataDir()).filePath(QStringLiteral("StuIP.txt"));
    // A whole save period with no PCs writes no file and logs nothing.
    for (int tick = 0; tick < ConnectedListFile::kTicksPerSave; ++tick)
        server->tick();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(lines(OaPane::Log).isEmpty());

    connectPc(QStringLiteral("127.0.0.2"));
    connectPc(QStringLiteral("127.0.0.3"));
    // The tick count runs on from the first loop, so the save falls on tick 2 × kTicksPerSave, the
    // one made by the single tick after this loop.
    for (int tick = 0; tick < ConnectedListFile::kTicksPerSave - 1; ++tick)
        server->tick();
    EXPECT_FALSE(QFile::exists(path));
    server->tick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One address per line, each ending in CRLF, in node order.
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("127.0.0.2\r\n127.0.0.3\r\n"));
    EXPECT_EQ(lines(OaPane::Log),
              QStringList{QStringLiteral("   系統已儲存目前已連線電腦清單至 ") + path});
    // Only StuIP.txt remains, so the temporary file has been removed or renamed once the save is
    // done.
    EXPECT_EQ(QDir(dataDir()).entryList({QStringLiteral("StuIP*")}, QDir::Files),
              QStringList{QStringLiteral("StuIP.txt")});
}

TEST_F(OaDispatchServerTest, ATickWithoutConnectionsEmptiesTheTree) {
    startServer();
    // A node with no connection behind it.
    server->pcs().addIfMissing(QStringLiteral("127.0.0.9"));
    QSignalSpy counted(server.get(), &OaDispatchServer::connectedCountChanged);
    server->tick();
    EXPECT_TRUE(server->pcs().isEmpty());
    // Emptying the tree emits the count once, with zero.
    ASSERT_EQ(counted.count(), 1);
    EXPECT_EQ(counted.at(0).at(0).toInt(), 0);
}

TEST_F(OaDispatchServerTest, ATakenPortIsExplainedToTheTeacher) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress(QHostAddress::LocalHost), 0));
    context.settings.oaPort = taken.serverPort();
    OaDispatchServer console(context);
    console.setListenAddress(QHostAddress(QHostAddress::LocalHost));
    OaConsoleCommands commands(console, dialogs);
    // Listening fails on the taken port, and one dialog explains it.
    EXPECT_FALSE(commands.startListening());
    EXPECT_FALSE(console.isListening());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().text.contains(QString::number(taken.serverPort())));
    // The dialog names the port number and the ports/oa text.
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("ports/oa")));
}

// "與host連線": the console connects as a client to the typed address and port and says how it
// went; what cannot be an address or a port is refused before any connection.
TEST_F(OaDispatchServerTest, HostLinkConnectsToTheTypedHostAndSaysHowItWent) {
    startServer();
    HostLink link(*server, dialogs);
    // An empty address and then two ports that are not valid (text, and 70000 above 65535) are
    // refused with a dialog each.
    link.connectTo(QString(), QStringLiteral("690"));
    link.connectTo(QStringLiteral("127.0.0.1"), QStringLiteral("port"));
    link.connectTo(QStringLiteral("127.0.0.1"), QStringLiteral("70000"));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("請輸入 host 的 IP 位址"),
                                            QStringLiteral("連接埠必須是 1 到 65535 的數字"),
                                            QStringLiteral("連接埠必須是 1 到 65535 的數字")}));
    // None of the refused inputs started a connection.
    EXPECT_EQ(link.state(), QAbstractSocket::UnconnectedState);

    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress(QStringLiteral("127.0.0.5")), 0));
    // The spaces around the address are trimmed before connecting.
    link.connectTo(QStringLiteral(" 127.0.0.5 "), QString::number(host.serverPort()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return link.state() == QAbstractSocket::ConnectedState; }, 10000));
    EXPECT_EQ(lines(OaPane::Log),
              QStringList{QStringLiteral("   已與 host 127.0.0.5:%1 連線").arg(host.serverPort())});

    // Nobody listens there: the errors pane says so, and the earlier link was closed first.
    link.connectTo(QStringLiteral("127.0.0.6"), QString::number(host.serverPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lines(OaPane::Errors).isEmpty(); }, 10000));
    EXPECT_TRUE(
        lines(OaPane::Errors)
            .constFirst()
            .startsWith(
                QStringLiteral("   無法與 host 127.0.0.6:%1 連線：").arg(host.serverPort())));
    EXPECT_EQ(lines(OaPane::Log).constLast(),
              QStringLiteral("   與 host 127.0.0.5:%1 的連線已中斷").arg(host.serverPort()));
}
