#include "MonitorWindows.h"

#include "MonitorWindow.h"
#include "shell/AppContext.h"
#include "shell/WindowRegistry.h"
#include "ui/Dialogs.h"

void registerMonitorWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs) {
    registry.add(QStringLiteral("monitor"), [&context, &dialogs](QWidget* parent) -> QWidget* {
        return new MonitorWindow(context, dialogs, parent);
    });
}
