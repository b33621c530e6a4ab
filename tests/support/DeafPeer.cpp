/*
 * Opens a blocking TCP socket, binds it to the given local IPv4 address and connects it to the
 * console's port on the loopback address; once connected it only writes, without blocking. Any
 * failure, at connect or at a write, closes the descriptor and leaves it at -1, which isConnected
 * reports.
 */
#include "DeafPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

DeafPeer::DeafPeer(const QString& localIp, quint16 port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return;
    // Asks for a one-byte receive buffer; the system rounds that up to the smallest size it
    // allows, so unread answers fill it fast.
    const int smallest = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, localIp.toLatin1().constData(), &local.sin_addr);
    sockaddr_in console{};
    console.sin_family = AF_INET;
    console.sin_port = htons(port);
    console.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(descriptor, reinterpret_cast<sockaddr*>(&console), sizeof console) != 0) {
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
}

DeafPeer::~DeafPeer() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool DeafPeer::write(const QByteArray& bytes) {
    if (m_descriptor < 0)
        return false;
    // MSG_DONTWAIT keeps a full send buffer from blocking, and MSG_NOSIGNAL turns a closed peer
    // into an error instead of a SIGPIPE ending the test process.
    const ssize_t sent = ::send(m_descriptor, bytes.constData(), static_cast<size_t>(bytes.size()),
                                MSG_DONTWAIT | MSG_NOSIGNAL);
    // A full buffer (EAGAIN) still counts as connected; only a real error closes the socket.
    if (sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK)
        return true;
    ::close(m_descriptor);
    m_descriptor = -1;
    return false;
}
