#include "ControlConnection.h"

#include "monitor/transfer/TransferProtocol.h"

ControlConnection::ControlConnection(int index, int settleMs, qint64 bufferCap,
                                     QList<QByteArray> keywords, QObject* parent)
    : QObject(parent), m_index(index), m_bufferCap(bufferCap), m_framer(std::move(keywords)) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ControlConnection::deliverRest);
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
    m_peerIp = transfer::peerIp(socket->peerAddress());
    m_peerPort = socket->peerPort();
    m_tag.clear();
    m_framer.clear();
    connect(socket, &QTcpSocket::readyRead, this, &ControlConnection::readArrival);
    connect(socket, &QTcpSocket::disconnected, this, &ControlConnection::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &ControlConnection::onError);
}

void ControlConnection::close() {
    m_settle.stop();
    m_framer.clear();
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void ControlConnection::send(const QByteArray& bytes) {
    if (isOpen())
        m_socket->write(bytes);
}

void ControlConnection::readArrival() {
    if (!m_socket)
        return;
    m_framer.append(m_socket->readAll());
    deliverComplete();
    if (!isOpen())
        return;
    if (m_framer.pendingSize() > m_bufferCap) {
        emit bufferOverflowed(this, m_framer.pendingSize());
        return;
    }
    // The tail is a whole message once the stream has been quiet for the settle time.
    if (m_framer.pendingSize() > 0)
        m_settle.start();
    else
        m_settle.stop();
}

void ControlConnection::deliverComplete() {
    // A handler may close this element; what follows its message is then dropped.
    while (m_socket) {
        const std::optional<QByteArray> message = m_framer.takeMessage();
        if (!message)
            return;
        emit messageReceived(this, *message);
    }
}

void ControlConnection::deliverRest() {
    const QByteArray rest = m_framer.takeRest();
    if (!rest.isEmpty())
        emit messageReceived(this, rest);
}

void ControlConnection::onDisconnected() {
    if (!m_socket)
        return;
    // The end of the stream completes the tail: deliver everything the peer sent before closing.
    m_settle.stop();
    m_framer.append(m_socket->readAll());
    deliverComplete();
    if (m_socket)
        deliverRest();
    if (m_socket)
        emit peerClosed(this);
}

void ControlConnection::onError(QAbstractSocket::SocketError error) {
    // A peer's orderly close is reported as an error too; `disconnected` handles it.
    if (error == QAbstractSocket::RemoteHostClosedError || !m_socket)
        return;
    emit socketFailed(this, m_socket->errorString());
}
