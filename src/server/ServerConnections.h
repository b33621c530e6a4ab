#pragma once

#include "server/ControlServer.h"
#include "server/StudentConnections.h"

// What the dispatch needs to know about the connected student PCs, answered by the control
// server.
class ServerConnections : public StudentConnections {
public:
    explicit ServerConnections(const ControlServer& server) : m_server(server) {}

    bool isConnected(const QString& ip) const override { return m_server.isConnected(ip); }
    int connectedCount() const override { return m_server.connectedCount(); }

private:
    const ControlServer& m_server;
};
