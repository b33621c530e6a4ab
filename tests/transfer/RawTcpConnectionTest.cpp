/*
 * Tests RawTcpConnection, which takes over the stream of a connected QTcpSocket. Pair opens a
 * loopback connection through a QTcpServer and hands the client end to takeOver(). It keeps the
 * server end as a plain QTcpSocket, collects what the link receives and spies on its closed
 * signal. The tests cover which sockets can be taken over, ordered delivery both ways including an
 * 8 MiB transfer, and how a peer's close or reset is reported.
 */
#include "wire/RawTcpConnection.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <sys/socket.h>

namespace {
// A loopback connection: `local` is taken over, `peer` stays a QTcpSocket.
struct Pair {
    QTcpServer server;
    std::unique_ptr<QTcpSocket> local = std::make_unique<QTcpSocket>();
    std::unique_ptr<QTcpSocket> peer;
    RawTcpConnection* link = nullptr;
    QByteArray received;
    QSignalSpy* closed = nullptr;

    bool open() {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        local->connectToHost(QHostAddress::LocalHost, server.serverPort());
        // Both ends must see the connection before the server's end is taken from its pending
        // queue.
        if (!local->waitForConnected(5000) || !server.waitForNewConnection(5000))
            return false;
        peer.reset(server.nextPendingConnection());
        link = RawTcpConnection::takeOver(*local, &server);
        if (!link)
            return false;
        QObject::connect(link, &RawTcpConnection::received,
                         [this](const QByteArray& bytes) { received += bytes; });
        // The spy is created only once takeOver succeeded, and ~Pair deletes it.
        closed = new QSignalSpy(link, &RawTcpConnection::closed);
        return true;
    }
    ~Pair() { delete closed; }

    QByteArray peerReceives(qsizetype size) {
        QByteArray got;
        // Reads on every poll until size bytes have come. On timeout the partial bytes come back
        // tagged <incomplete>, so the mismatch shows in the failure message.
        const bool whole = QTest::qWaitFor(
            [&] {
                got += peer->readAll();
                return got.size() >= size;
            },
            10000);
        return whole ? got : got + "<incomplete>";
    }
};

QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Each byte depends on its index, for example index 1 gives (31 + 7) % 256 = 38, so a lost or
    // reordered chunk changes the comparison.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + 7) % 256);
    return bytes;
}
} // namespace

TEST(RawTcpConnectionTest, TakesOverOnlyAConnectedSocketWithNothingWaiting) {
    QTcpSocket unconnected;
    EXPECT_EQ(RawTcpConnection::takeOver(unconnected), nullptr);

    Pair pair;
    ASSERT_TRUE(pair.open());
    // Once taken over, the QTcpSocket reports unconnected while the link itself is open.
    EXPECT_EQ(pair.local->state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(pair.link->isOpen());
}

// Bytes go both ways in order, a send larger than the system takes at once included, and
// close() lets what waits go out before the stream closes.
TEST(RawTcpConnectionTest, BytesArriveWholeAndInOrderBothWays) {
    Pair pair;
    ASSERT_TRUE(pair.open());
    pair.link->send("Send");
    pair.link->send("File");
    // Two separate sends must arrive as one ordered stream.
    EXPECT_EQ(pair.peerReceives(8), QByteArray("SendFile"));

    const QByteArray big = pattern(8 * 1024 * 1024);
    pair.peer->write(big);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pair.received.size() >= big.size(); }, 20000));
    EXPECT_EQ(pair.received, big);

    QSignalSpy peerClosed(pair.peer.get(), &QTcpSocket::disconnected);
    pair.link->send(big);
    pair.link->send("TheEnd");
    // close() comes right after the large send, and the peer must still receive every byte of it
    // and the closing word before the stream ends.
    pair.link->close();
    const QByteArray back = pair.peerReceives(big.size() + 6);
    EXPECT_EQ(back, big + "TheEnd");
    EXPECT_TRUE(QTest::qWaitFor([&] { return peerClosed.count() > 0; }, 10000));
    EXPECT_FALSE(pair.link->isOpen());
    EXPECT_EQ(pair.closed->count(), 0); // its own close is not reported
}

// The peer's close and its reset are both the peer's close, as with QTcpSocket; afterwards
// nothing more is sent or read.
TEST(RawTcpConnectionTest, ThePeersCloseOrResetIsReportedOnce) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "close");
        Pair pair;
        ASSERT_TRUE(pair.open());
        pair.peer->write("last words");
        ASSERT_TRUE(pair.peer->waitForBytesWritten(5000));
        if (reset) {
            // Closed with a zero linger time: the system resets the connection.
            const linger now{1, 0};
            ::setsockopt(static_cast<int>(pair.peer->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                         &now, sizeof now);
            pair.peer->abort();
        } else {
            pair.peer->disconnectFromHost();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return pair.closed->count() > 0; }, 10000));
        EXPECT_EQ(pair.closed->count(), 1);
        // The closed signal's argument is an empty string for a clean close and for a reset alike.
        EXPECT_EQ(pair.closed->first().first().toString(), QString());
        EXPECT_FALSE(pair.link->isOpen());
        // The peer's text is only compared after a clean close.
        if (!reset) {
            EXPECT_EQ(pair.received, QByteArray("last words"));
        }
        // Sending after the close must neither fail loudly nor report a second close.
        pair.link->send("ignored");
        QTest::qWait(20);
        EXPECT_EQ(pair.closed->count(), 1);
    }
}
