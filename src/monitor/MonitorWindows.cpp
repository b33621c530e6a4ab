/*
 * Registers the "monitor" factory. Each call builds a new MonitorWindow for the given parent with
 * the listen address captured by value, plus a callback that opens a registered window by name.
 * The callback returns false when the name is unknown or the registry has no opener. The registry,
 * context and dialogs are captured by reference and must outlive every window made.
 */
#include "MonitorWindows.h"

#include "MonitorWindow.h"
#include "shell/AppContext.h"
#include "shell/WindowRegistry.h"
#include "ui/Dialogs.h"

void registerMonitorWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs,
                            const QHostAddress& listenAddress) {
    registry.add(QStringLiteral("monitor"),
                 [&registry, &context, &dialogs, listenAddress](QWidget* parent) -> QWidget* {
                     const auto openWindow = [&registry](const QString& name) {
                         if (!registry.contains(name) || !registry.open)
                             return false;
                         registry.open(name);
                         return true;
                     };
                     return new MonitorWindow(context, dialogs, parent, listenAddress, openWindow);
                 });
}
