#pragma once

#include <QHostAddress>

class AppContext;
class Dialogs;
class WindowRegistry;

// Adds this module's work windows to the registry the main frame opens them from. The
// monitoring console listens on `listenAddress` (every interface unless given).
void registerMonitorWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs,
                            const QHostAddress& listenAddress = QHostAddress::Any);
