#include "wire/ControlConnection.h"

#include "wire/TransferProtocol.h"

#include <sys/socket.h>

namespace {
// The most bytes taken from the socket at a time: every message may cost a statement, so one
// connection's flood holds the event loop for a few hundred messages at most before the other
// PCs get their turn, and the system's buffer pushes back on the sender meanwhile.
constexpr qint64 kReadSlice = 4 * 1024;
} // namespace

ControlConnection::ControlConnection(int index, MessageRules rules, const StreamLimits& limits,
                                     QObject* parent)
    : QObject(parent), m_index(index), m_limits(limits), m_framer(std::move(rules)),
      m_settle(limits) {
    connect(&m_settle, &StreamSettle::quiet, this, &ControlConnection::onQuiet);
}

ElementState ControlConnection::state() const {
    if (!m_socket)
        return ElementState::Closed;
    switch (m_socket->state()) {
    case QAbstractSocket::ConnectedState:
        return ElementState::Connected;
    case QAbstractSocket::ClosingState:
        return ElementState::Closing;
    default:
        // An accepted socket is connected from the start; anything else means it broke.
        return ElementState::Error;
    }
}

bool ControlConnection::isOpen() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ControlConnection::attach(QTcpSocket* socket) {
    m_socket = socket;
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(kReadSlice);
    m_peerIp = transfer::peerIp(socket->peerAddress());
    m_peerPort = socket->peerPort();
    m_tag.clear();
    m_framer.clear();
    m_held = false;
    m_endWaits = false;
    m_messageSince.invalidate();
    m_outputPiledUp = false;
    m_settle.watch(socket);
    connect(socket, &QTcpSocket::readyRead, this, &ControlConnection::readArrival);
    connect(socket, &QTcpSocket::disconnected, this, &ControlConnection::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &ControlConnection::onError);
}

void ControlConnection::close() {
    if (m_reply) {
        m_reply->withdraw();
        m_reply.reset();
    }
    m_settle.stop();
    m_framer.clear();
    m_held = false;
    m_endWaits = false;
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    m_settle.watch(nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void ControlConnection::send(const QByteArray& bytes) {
    if (!isOpen())
        return;
    if (!m_reply) {
        write(bytes);
        return;
    }
    m_reply->sendAlongside([&](const QByteArray& replyRest) {
        if (!replyRest.isEmpty())
            write(replyRest);
        return write(bytes);
    });
}

std::shared_ptr<SyncedReply> ControlConnection::replyOnSync(const QByteArray& bytes) {
    if (!isOpen() || m_socket->bytesToWrite() > 0)
        return nullptr;
    m_reply = SyncedReply::prepare(static_cast<int>(m_socket->socketDescriptor()), bytes);
    return m_reply;
}

void ControlConnection::sendReply(const QByteArray& bytes) {
    if (!m_reply) {
        send(bytes);
        return;
    }
    const QByteArray rest = m_reply->withdraw();
    m_reply.reset();
    if (!rest.isEmpty())
        send(rest);
}

void ControlConnection::discardReply() {
    if (!m_reply)
        return;
    m_reply->withdraw();
    m_reply.reset();
}

bool ControlConnection::write(const QByteArray& bytes) {
    if (m_outputPiledUp)
        return true;
    // A reply goes straight into the system's buffer when nothing waits before it: the socket
    // then never switches its write notifier on and off (costly with thousands of sockets in the
    // event loop) nor keeps a write buffer of its own. What the system cannot take yet, or an
    // error, goes the socket's way.
    qsizetype sent = 0;
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor >= 0 && m_socket->bytesToWrite() == 0) {
        const ssize_t written =
            ::send(static_cast<int>(descriptor), bytes.constData(),
                   static_cast<size_t>(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0)
            sent = written;
    }
    if (sent < bytes.size())
        m_socket->write(bytes.constData() + sent, bytes.size() - sent);
    if (m_socket->bytesToWrite() > m_limits.outputCap) {
        m_outputPiledUp = true;
        QMetaObject::invokeMethod(this, &ControlConnection::reportPiledUp, Qt::QueuedConnection);
    }
    return m_socket->bytesToWrite() > 0;
}

void ControlConnection::reportPiledUp() {
    if (m_socket && m_outputPiledUp)
        emit overLimit(
            this, ProtocolFailure::outputPiledUp(m_socket->bytesToWrite(), m_limits.outputCap));
}

void ControlConnection::hold() {
    m_held = true;
}

void ControlConnection::release() {
    m_held = false;
    QMetaObject::invokeMethod(this, &ControlConnection::resume, Qt::QueuedConnection);
}

void ControlConnection::resume() {
    if (!m_socket || m_held)
        return;
    deliverComplete();
    if (m_endWaits) {
        deliverEnd();
        return;
    }
    // A tail that went quiet while held is measured again from now.
    if (isOpen() && m_framer.pendingSize() > 0) {
        m_messageSince.start();
        m_settle.arrived();
    }
}

void ControlConnection::readArrival() {
    bool arrived = false;
    while (isOpen() && m_socket->bytesAvailable() > 0) {
        // Never more than one byte past the cap: a flood is refused before it is scanned.
        const qint64 room = m_limits.bufferCap + 1 - m_framer.pendingSize();
        char slice[kReadSlice];
        const qint64 got = m_socket->read(slice, std::min(room, kReadSlice));
        if (got <= 0)
            break;
        m_framer.append(QByteArrayView(slice, got));
        arrived = true;
        deliverComplete();
        if (m_socket && m_framer.pendingSize() > m_limits.bufferCap) {
            m_settle.stop();
            emit overLimit(
                this, ProtocolFailure::bufferOverflow(m_framer.pendingSize(), m_limits.bufferCap));
            return;
        }
    }
    if (!isOpen())
        return;
    if (m_framer.pendingSize() == 0) {
        m_settle.stop();
        m_messageSince.invalidate();
        return;
    }
    if (!arrived)
        return;
    if (!m_messageSince.isValid()) {
        m_messageSince.start();
    } else if (!m_held && m_messageSince.hasExpired(m_limits.messageMs)) {
        m_settle.stop();
        emit overLimit(
            this, ProtocolFailure::messageTooSlow(m_messageSince.elapsed(), m_limits.messageMs));
        return;
    }
    m_settle.arrived();
}

void ControlConnection::messageTaken() {
    if (m_framer.pendingSize() > 0)
        m_messageSince.start();
    else
        m_messageSince.invalidate();
}

void ControlConnection::deliverComplete() {
    // A handler may close this element; what follows its message is then dropped.
    while (m_socket && !m_held) {
        const std::optional<QByteArray> message = m_framer.takeMessage();
        if (!message)
            return;
        messageTaken();
        emit messageReceived(this, *message);
    }
}

void ControlConnection::onQuiet(bool graceOver) {
    if (!isOpen() || m_held)
        return;
    // Whole messages that waited while the connection was held go first, one by one.
    deliverComplete();
    if (!isOpen() || m_held)
        return;
    // A tail that cannot be whole yet waits for its rest; after the grace it goes as it is and
    // takes the failure path.
    if (!graceOver && m_framer.tailWaits()) {
        m_settle.waitForGrace();
        return;
    }
    deliverRest();
}

void ControlConnection::deliverRest() {
    const QByteArray rest = m_framer.takeRest();
    messageTaken();
    if (!rest.isEmpty())
        emit messageReceived(this, rest);
}

void ControlConnection::onDisconnected() {
    if (!m_socket)
        return;
    // The end of the stream completes the tail: deliver everything the peer sent before closing.
    m_settle.stop();
    m_framer.append(m_socket->readAll());
    if (m_held) {
        m_endWaits = true;
        return;
    }
    deliverEnd();
}

void ControlConnection::deliverEnd() {
    m_endWaits = false;
    deliverComplete();
    if (m_socket && !m_held)
        deliverRest();
    if (m_socket && !m_held)
        emit peerClosed(this);
    else if (m_socket)
        m_endWaits = true;
}

void ControlConnection::onError(QAbstractSocket::SocketError error) {
    // A peer's orderly close is reported as an error too; `disconnected` handles it.
    if (error == QAbstractSocket::RemoteHostClosedError || !m_socket)
        return;
    emit socketFailed(this, m_socket->errorString());
}
