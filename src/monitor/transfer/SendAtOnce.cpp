/*
 * Sends bytes on a connected socket with as few event-loop turns as possible. It writes straight
 * to the descriptor only while Qt's own write buffer is empty, so nothing can overtake bytes
 * already queued there.
 */
#include "SendAtOnce.h"

#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>

namespace transfer {

void sendAtOnce(QTcpSocket& socket, QByteArrayView bytes) {
    qsizetype sent = 0;
    const qintptr descriptor = socket.socketDescriptor();
    // Skipped when the socket has no descriptor, still holds unwritten bytes or is not connected;
    // all bytes then go through socket.write.
    if (descriptor >= 0 && socket.bytesToWrite() == 0 &&
        socket.state() == QAbstractSocket::ConnectedState) {
        while (sent < bytes.size()) {
            const ssize_t written =
                ::send(static_cast<int>(descriptor), bytes.data() + sent,
                       static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0)
                sent += written;
            else if (written < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }
    // Whatever the descriptor did not take goes through the socket from the first unsent byte, so
    // the order holds and the socket reports errors.
    if (sent < bytes.size()) {
        socket.write(bytes.data() + sent, bytes.size() - sent);
        socket.flush();
    }
}

} // namespace transfer
