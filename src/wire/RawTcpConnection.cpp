#include "wire/RawTcpConnection.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Read at a time; a lock-step message is far smaller, a longer arrival takes more turns.
constexpr qsizetype kReadSize = 16 * 1024;
} // namespace

RawTcpConnection* RawTcpConnection::takeOver(QTcpSocket& socket, QObject* parent) {
    if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0 ||
        socket.bytesToWrite() > 0)
        return nullptr;
    // The duplicate keeps the connection when the socket closes its own descriptor; the socket
    // was non-blocking, and the duplicate shares that.
    const int descriptor = ::dup(static_cast<int>(socket.socketDescriptor()));
    if (descriptor < 0)
        return nullptr;
    socket.abort();
    return new RawTcpConnection(descriptor, parent);
}

RawTcpConnection::RawTcpConnection(int descriptor, QObject* parent)
    : QObject(parent), m_descriptor(descriptor),
      m_readable(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      m_writable(new QSocketNotifier(descriptor, QSocketNotifier::Write, this)) {
    m_writable->setEnabled(false);
    connect(m_readable, &QSocketNotifier::activated, this, &RawTcpConnection::onReadable);
    connect(m_writable, &QSocketNotifier::activated, this, &RawTcpConnection::onWritable);
}

RawTcpConnection::~RawTcpConnection() {
    shut(QString(), false);
}

void RawTcpConnection::send(QByteArrayView bytes) {
    if (m_descriptor < 0 || m_closing || bytes.isEmpty())
        return;
    if (!m_pending.isEmpty()) {
        m_pending.append(bytes);
        return;
    }
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(m_descriptor, bytes.data() + sent,
                                       static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_pending = bytes.sliced(sent).toByteArray();
            m_writable->setEnabled(true);
            return;
        } else {
            // Reported once the read side sees the failure; nothing more goes out.
            m_pending.clear();
            m_closing = true;
            return;
        }
    }
}

void RawTcpConnection::close() {
    if (m_descriptor < 0)
        return;
    if (m_pending.isEmpty()) {
        shut(QString(), false);
        return;
    }
    m_closing = true;
}

void RawTcpConnection::abort() {
    shut(QString(), false);
}

bool RawTcpConnection::holdsUnread() const {
    int pending = 0;
    return m_descriptor >= 0 && ::ioctl(m_descriptor, FIONREAD, &pending) == 0 && pending > 0;
}

void RawTcpConnection::onReadable() {
    if (m_descriptor < 0)
        return;
    // One read per turn of the event loop: a PC that floods its connection never holds the
    // others back, and the notification comes again while bytes remain.
    char buffer[kReadSize];
    ssize_t got;
    do {
        got = ::recv(m_descriptor, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0)
        emit received(QByteArray(buffer, got));
    else if (got == 0 || errno == ECONNRESET || errno == EPIPE)
        shut(QString(), true);
    else if (errno != EAGAIN && errno != EWOULDBLOCK)
        shut(QString::fromLocal8Bit(std::strerror(errno)), true);
}

void RawTcpConnection::onWritable() {
    writePending();
    if (m_pending.isEmpty()) {
        m_writable->setEnabled(false);
        if (m_closing)
            shut(QString(), false);
    }
}

void RawTcpConnection::writePending() {
    while (!m_pending.isEmpty()) {
        const ssize_t written = ::send(m_descriptor, m_pending.constData(),
                                       static_cast<size_t>(m_pending.size()), MSG_NOSIGNAL);
        if (written > 0) {
            m_pending.remove(0, written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                m_pending.clear(); // the read side reports the failure
            return;
        }
    }
}

void RawTcpConnection::shut(const QString& error, bool report) {
    if (m_descriptor < 0)
        return;
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    ::close(m_descriptor);
    m_descriptor = -1;
    m_pending.clear();
    if (report)
        emit closed(error);
}
