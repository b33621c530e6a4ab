#pragma once

class AppContext;
class Dialogs;
class ReviewExports;
class WindowRegistry;

// Adds the review window ("review") to the registry the main frame opens windows from; its
// export buttons go to `exports`.
void registerReviewWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs,
                           ReviewExports& exports);
