#include "ReturnSession.h"

#include "ReturnService.h"
#include "SendAtOnce.h"
#include "TransferProtocol.h"

#include "shell/AppContext.h"

#include <QTcpSocket>

#include <algorithm>

namespace {
// The most bytes taken from the socket at a time: one PC's flood never holds the event loop for
// long, and the system's buffer pushes back on the sender meanwhile.
constexpr qint64 kReadSlice = 16 * 1024;
} // namespace

ReturnSession::ReturnSession(QTcpSocket* socket, ReturnService& service, QObject* parent)
    : QObject(parent), m_service(service), m_socket(socket),
      m_exchange(service, *this, transfer::peerIp(socket->peerAddress())),
      m_settle(StreamLimits::of(service.context().settings)) {
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kReadSlice);
    m_settle.watch(m_socket);
    connect(&m_settle, &StreamSettle::quiet, this, &ReturnSession::onQuiet);
    connect(m_socket, &QTcpSocket::readyRead, this, &ReturnSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ReturnSession::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ReturnSession::onSocketError);
}

ReturnSession::~ReturnSession() {
    m_socket->disconnect(this);
}

void ReturnSession::start() {
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        QMetaObject::invokeMethod(this, &ReturnSession::onDisconnected, Qt::QueuedConnection);
        return;
    }
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &ReturnSession::onReadyRead, Qt::QueuedConnection);
}

void ReturnSession::onReadyRead() {
    const qint64 cap = m_service.context().settings.bufferCap;
    bool arrived = false;
    while (!m_exchange.isOver() && m_socket->bytesAvailable() > 0) {
        // Never more than one byte past the cap: a flood is refused before it is scanned. What
        // is there is read, not a whole slice: a block or a word costs no larger allocation.
        const qint64 room = cap + 1 - m_exchange.buffered();
        m_exchange.received(
            m_socket->read(std::min({room, kReadSlice, m_socket->bytesAvailable()})));
        arrived = true;
    }
    if (m_exchange.isOver()) {
        m_socket->readAll();
        m_settle.stop();
    } else if (m_exchange.buffered() == 0) {
        m_settle.stop();
    } else if (arrived) {
        m_settle.arrived();
    }
}

void ReturnSession::onQuiet(bool graceOver) {
    if (m_exchange.quiet(graceOver))
        m_settle.waitForGrace();
}

void ReturnSession::reply(const QByteArray& bytes) {
    transfer::sendAtOnce(*m_socket, bytes);
}

void ReturnSession::syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done) {
    m_service.syncToDisk(file, this, done);
}

void ReturnSession::end() {
    m_settle.stop();
    m_socket->disconnectFromHost();
}

void ReturnSession::onDisconnected() {
    if (m_closed)
        return;
    m_closed = true;
    m_settle.stop();
    m_exchange.closed();
    emit closed();
    deleteLater();
}

void ReturnSession::onSocketError(QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError)
        return; // the student's normal goodbye
    // The file socket that accepted the connection logs the error and listens again.
    m_exchange.closed();
    m_socket->abort();
    onDisconnected();
}
