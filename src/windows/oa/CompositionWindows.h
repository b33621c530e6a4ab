#pragma once

class AppContext;
class Dialogs;
class WindowRegistry;

// Adds the composition window ("oa-compose") and the maintenance window ("oa-papers") to the
// registry the main frame opens them from.
void registerOaCompositionWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs);
