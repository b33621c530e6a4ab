/*
 * Listens on a free loopback port, connects `pc` to it and keeps the accepted socket, waiting up
 * to ten seconds per step.
 */
#include "LoopbackPair.h"

LoopbackPair::LoopbackPair() {
    if (!m_listener.listen(QHostAddress::LocalHost, 0))
        return;
    pc.connectToHost(QHostAddress::LocalHost, m_listener.serverPort());
    if (m_listener.waitForNewConnection(10000))
        m_console = m_listener.nextPendingConnection();
    pc.waitForConnected(10000);
}

bool LoopbackPair::isConnected() const {
    return m_console && pc.state() == QAbstractSocket::ConnectedState;
}
