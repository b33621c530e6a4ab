#pragma once

#include <QString>

// What the control server knows about the student PCs that are connected right now.
class StudentConnections {
public:
    virtual ~StudentConnections() = default;

    // True while a control connection from that address is connected.
    virtual bool isConnected(const QString& ip) const = 0;
    // Number of connected control connections.
    virtual int connectedCount() const = 0;
};
