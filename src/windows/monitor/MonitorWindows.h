#pragma once

class AppContext;
class ControlServerHub;
class Dialogs;
class WindowRegistry;

// Adds this module's work windows to the registry the main frame opens them from: the
// monitoring console and the collection window, which share the control server of `hub`.
void registerMonitorWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs,
                            ControlServerHub& hub);
