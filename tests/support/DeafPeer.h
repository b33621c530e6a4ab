#pragma once

#include <QByteArray>
#include <QString>

// A student PC that sends and never reads what the console answers: a socket with the smallest
// receive buffer the system allows, from its own loopback address. Blocking only to connect.
class DeafPeer {
public:
    DeafPeer(const QString& localIp, quint16 port);
    ~DeafPeer();
    DeafPeer(const DeafPeer&) = delete;
    DeafPeer& operator=(const DeafPeer&) = delete;

    bool isConnected() const { return m_descriptor >= 0; }
    // Writes what the system takes of `bytes` now; false once the console has closed the
    // connection (the write fails).
    bool write(const QByteArray& bytes);

private:
    int m_descriptor = -1;
};
