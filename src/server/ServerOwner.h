#pragma once

#include "server/ServerSettings.h"

#include <QString>

struct WorkMode;

// A window that runs the shared control server. The server reads the window's settings when it
// needs them, and files scores by the work mode the window puts in force, so whichever window
// runs the server decides how the students' scores are taken.
class ServerOwner {
public:
    virtual ~ServerOwner() = default;

    // The window's title, named when another window asks to take the server over.
    virtual QString serverOwnerTitle() const = 0;
    virtual ServerSettings serverSettings() const = 0;
    // Writes the work mode this window collects in into `mode`.
    virtual void applyWorkMode(WorkMode& mode) const = 0;
    // Another window now runs the server, with every connection kept.
    virtual void serverHandedOver() = 0;
};
