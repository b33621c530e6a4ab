/*
 * Drives the student's side of a file return against the console. A socket bound to a chosen
 * loopback address connects, sends words, and checks the replies against everything it has
 * received so far in m_received. exchange() pairs one send with one expect. startFile() and
 * sendFile() chain exchanges in protocol order and return false at the first step whose reply is
 * wrong or missing.
 */
#include "FakeReturner.h"

#include "wire/TransferProtocol.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

FakeReturner::FakeReturner(const QString& localAddress, QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this)) {
    // Port 0 lets the system pick the local port; only the source address is fixed, so the console
    // sees a distinct PC.
    m_socket->bind(QHostAddress(localAddress), 0);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_received += m_socket->readAll(); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_closed = true; });
}

bool FakeReturner::connectTo(quint16 port) {
    m_socket->connectToHost(QHostAddress::LocalHost, port);
    return QTest::qWaitFor([this] { return m_socket->state() == QAbstractSocket::ConnectedState; },
                           5000);
}

void FakeReturner::send(const QByteArray& bytes) {
    if (!m_singleBytes) {
        m_socket->write(bytes);
        m_socket->flush();
        return;
    }
    for (const char byte : bytes) {
        m_socket->write(&byte, 1);
        m_socket->flush();
        // Turning the event loop after each byte lets the peer read every partial word separately.
        QCoreApplication::processEvents();
    }
}

bool FakeReturner::expect(const QByteArray& reply, int timeoutMs) {
    const bool arrived =
        QTest::qWaitFor([&] { return m_received.size() >= reply.size() || m_closed; }, timeoutMs);
    if (!arrived)
        return false;
    if (!m_received.startsWith(reply))
        return false;
    // Only the matched reply is consumed; any bytes after it stay for the next expect.
    m_received.remove(0, reply.size());
    return true;
}

bool FakeReturner::startFile(const QByteArray& name, const QByteArray& subFolder, int blocks) {
    if (!exchange(transfer::kSendFile, transfer::kAcceptFile) ||
        !exchange(transfer::kSendFileName, transfer::kAcceptFileName) ||
        !exchange(name, transfer::kGetFileName))
        return false;
    const QByteArray open = subFolder.isEmpty() ? transfer::kOpenFileToWrite
                                                : transfer::kOpenFileToWrite + ',' + subFolder;
    if (!exchange(open, transfer::kReadyToAccept))
        return false;
    for (int i = 0; i < blocks; ++i) {
        if (!exchange(transfer::kCommandTake, transfer::kGetCommandTake) ||
            !exchange(QByteArray(transfer::kBlockSize, 'x'), transfer::kGetBinaryData))
            return false;
    }
    return true;
}

bool FakeReturner::sendFile(const QByteArray& name, const QByteArray& content,
                            const QByteArray& subFolder) {
    if (!startFile(name, subFolder, 0))
        return false;
    // The content is cut into kBlockSize pieces with the last one possibly shorter; empty content
    // sends no block before the closing word.
    for (qsizetype at = 0; at < content.size(); at += transfer::kBlockSize) {
        if (!exchange(transfer::kCommandTake, transfer::kGetCommandTake) ||
            !exchange(content.mid(at, transfer::kBlockSize), transfer::kGetBinaryData))
            return false;
    }
    return exchange(transfer::kTheEnd, transfer::kTheEnd);
}

bool FakeReturner::waitClosed(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_closed; }, timeoutMs);
}

void FakeReturner::abort() {
    m_socket->abort();
    // Marked closed directly, so isClosed() and waitClosed() report it at once.
    m_closed = true;
}
