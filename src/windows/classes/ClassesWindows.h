#pragma once

class AppContext;
class Dialogs;
class WindowRegistry;

// Adds this module's work windows to the registry the main frame opens them from.
void registerClassesWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs);
