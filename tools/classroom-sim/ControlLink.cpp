/*
 * Wraps one TCP socket as a student PC's control link. Depending on the style, send() writes a
 * batch in one piece, message by message, or one byte per timer tick. In byte mode, each batch's
 * `written` callback is tagged with the running byte total at the batch's end, and writeNextByte
 * fires it once that many bytes have gone out. Socket errors and disconnects both pass through
 * onError, which emits closed once. closeGracefully and abort set the same flag first, so a close
 * the PC asked for is never reported.
 */
#include "ControlLink.h"

#include <QTcpSocket>

#include <numeric>

ControlLink::ControlLink(const WriteStyle& style, QObject* parent)
    : QObject(parent), m_style(style), m_socket(new QTcpSocket(this)) {
    m_byteTimer.setTimerType(Qt::PreciseTimer);
    m_byteTimer.setInterval(m_style.splitGapMs);
    connect(&m_byteTimer, &QTimer::timeout, this, &ControlLink::writeNextByte);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connected = true;
        // LowDelayOption turns off Nagle's algorithm, so single-byte and small writes leave as
        // separate segments instead of being coalesced.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        // Bytes accumulate in the inbox until a reader consumes them; arrived() only says that
        // more came.
        m_inbox += m_socket->readAll();
        emit arrived();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ControlLink::onError);
    connect(m_socket, &QTcpSocket::disconnected, this, &ControlLink::onError);
}

// Port 0 lets the system pick a free port on the PC's own address. connectToHost is asynchronous,
// so a refused connection shows up later through closed().
bool ControlLink::open(const QHostAddress& local, const QHostAddress& host, quint16 port,
                       QString* error) {
    if (!m_socket->bind(local, 0)) {
        *error =
            QStringLiteral("cannot bind %1: %2").arg(local.toString(), m_socket->errorString());
        return false;
    }
    m_socket->connectToHost(host, port);
    return true;
}

void ControlLink::send(const QList<QByteArray>& messages, std::function<void()> written) {
    if (m_style.splitBytes) {
        for (const QByteArray& message : messages)
            m_pending += message;
        // m_bytesQueued is a running total across batches. If 10 bytes were queued before and this
        // batch adds 5, its callback fires after the 15th byte has been dribbled out.
        m_bytesQueued +=
            std::accumulate(messages.begin(), messages.end(), qint64(0),
                            [](qint64 sum, const QByteArray& m) { return sum + m.size(); });
        m_callbacks.push_back({m_bytesQueued, std::move(written)});
        // With no gap, the whole queue is written in this call, one byte per write.
        if (m_style.splitGapMs == 0) {
            while (!m_pending.isEmpty())
                writeNextByte();
        } else if (!m_byteTimer.isActive()) {
            m_byteTimer.start();
        }
        return;
    }
    if (m_style.merge) {
        QByteArray batch;
        for (const QByteArray& message : messages)
            batch += message;
        writeRaw(batch);
    } else {
        for (const QByteArray& message : messages)
            writeRaw(message);
    }
    // In the merge and separate styles, the callback runs as soon as the writes have been handed
    // to the socket.
    if (written)
        written();
}

void ControlLink::writeRaw(const QByteArray& bytes) {
    m_socket->write(bytes);
    m_socket->flush();
}

void ControlLink::writeNextByte() {
    if (m_pending.isEmpty()) {
        m_byteTimer.stop();
        return;
    }
    writeRaw(m_pending.left(1));
    m_pending.remove(0, 1);
    ++m_bytesDribbled;
    // Several batches can end on the same byte. Each callback is moved out and popped before it
    // runs, so it may call send() again without touching the deque entry being read.
    while (!m_callbacks.empty() && m_callbacks.front().untilByte <= m_bytesDribbled) {
        std::function<void()> written = std::move(m_callbacks.front().written);
        m_callbacks.pop_front();
        if (written)
            written();
    }
}

void ControlLink::closeGracefully() {
    // The flag is set before disconnecting, so the disconnected signal reaches onError silently
    // and only triggers deleteLater.
    m_closedReported = true;
    m_byteTimer.stop();
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        deleteLater();
        return;
    }
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_socket->disconnectFromHost();
}

void ControlLink::abort() {
    m_closedReported = true;
    m_byteTimer.stop();
    m_socket->abort();
}

void ControlLink::onError() {
    if (m_closedReported)
        return;
    m_closedReported = true;
    m_byteTimer.stop();
    // A plain remote close leaves UnknownSocketError, which is reported as "connection closed"
    // instead of Qt's generic text.
    emit closed(m_socket->error() == QAbstractSocket::UnknownSocketError
                    ? QStringLiteral("connection closed")
                    : m_socket->errorString());
}
