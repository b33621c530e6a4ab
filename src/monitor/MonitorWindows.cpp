#include "MonitorWindows.h"

#include "shell/AppContext.h"
#include "shell/WindowRegistry.h"
#include "ui/Dialogs.h"

void registerMonitorWindows(WindowRegistry&, AppContext&, Dialogs&) {}
