#pragma once

#include <QtGlobal>

// What the student PC list needs of the office-test dispatch console: whether it listens, on
// which port, and dropping its student connections.
class OfficeConsole {
public:
    virtual ~OfficeConsole() = default;

    virtual bool isListening() const = 0;
    // The console's office-test port; the PCs in the list are connected at the same port.
    virtual quint16 port() const = 0;
    // Closes every accepted student connection that is not closed, removes those connection
    // slots and empties the tree of connected PCs.
    virtual void dropConnections() = 0;
    // Empties the tree of connected PCs.
    virtual void clearPcList() = 0;
};
