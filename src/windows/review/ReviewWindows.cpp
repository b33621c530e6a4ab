/*
 * Registers the factory for the "review" window, and gives each new ReviewWindow an opener that
 * goes through the registry.
 */
#include "windows/review/ReviewWindows.h"

#include "logic/shell/WindowRegistry.h"
#include "windows/review/ReviewWindow.h"

void registerReviewWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs) {
    // registry, context and dialogs are captured by reference, so they must outlive every window
    // made here.
    registry.add(QStringLiteral("review"),
                 [&registry, &context, &dialogs](QWidget* parent) -> QWidget* {
                     const auto openWindow = [&registry](const QString& name) {
                         // registry.open is checked at each call rather than at registration, so
                         // it may be set later; while it is unset, the call does nothing.
                         if (registry.open)
                             registry.open(name);
                     };
                     return new ReviewWindow(context, dialogs, openWindow, parent);
                 });
}
