#pragma once

#include <QByteArrayView>

class QTcpSocket;

namespace transfer {

// Writes `bytes` on a connected socket now, from the thread that owns the socket. When nothing
// waits in the socket's own write buffer the bytes go straight to its descriptor: a lock-step
// answer or block fits the system's send buffer, while the socket's buffered write would register
// a write notification and remove it again once written, and with the GLib event loop each of
// those wakes the loop for an extra turn. Whatever the descriptor does not take at once, and
// everything after an error, goes through the socket as usual, so the order of the bytes and the
// socket's error reports are kept.
void sendAtOnce(QTcpSocket& socket, QByteArrayView bytes);

} // namespace transfer
