#pragma once

#include <QTcpServer>
#include <QTcpSocket>

// The two ends of one TCP connection over the loopback address: `pc`, the end that connected,
// and `console()`, the end the listener accepted. Check `isConnected()` before using them.
class LoopbackPair {
public:
    LoopbackPair();

    bool isConnected() const;
    QTcpSocket& console() { return *m_console; }

    QTcpSocket pc;

private:
    QTcpServer m_listener;
    QTcpSocket* m_console = nullptr;
};
