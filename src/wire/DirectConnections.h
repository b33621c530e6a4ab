#pragma once

#include <QNetworkProxy>

// The console and the student PCs share one room's network: every connection, listening or
// connecting, goes straight to its peer. A proxy set for the teacher's PC (a school's web proxy,
// a desktop's proxy settings) would otherwise be asked, and used, for the sockets to the PCs.
// Called once, on the main thread, before the first socket.
inline void useDirectConnections() {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}
