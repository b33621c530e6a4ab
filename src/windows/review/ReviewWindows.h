#pragma once

class AppContext;
class Dialogs;
class WindowRegistry;

// Adds the review window ("review") to the registry the main frame opens windows from.
void registerReviewWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs);
