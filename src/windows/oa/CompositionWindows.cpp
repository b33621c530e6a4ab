/*
 * Registers the two office-test composition windows under their keys, each with a factory that
 * builds the window on demand under the parent it is given.
 */
#include "windows/oa/CompositionWindows.h"

#include "logic/shell/WindowRegistry.h"
#include "windows/oa/CompositionWindow.h"
#include "windows/oa/PaperMaintenanceWindow.h"

void registerOaCompositionWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs) {
    // The factories capture references, so the registry, context and dialogs must outlive every
    // later call to them.
    registry.add(QStringLiteral("oa-compose"),
                 [&registry, &context, &dialogs](QWidget* parent) -> QWidget* {
                     return new CompositionWindow(context, registry, dialogs, parent);
                 });
    registry.add(QStringLiteral("oa-papers"), [&registry, &dialogs](QWidget* parent) -> QWidget* {
        return new PaperMaintenanceWindow(registry, dialogs, parent);
    });
}
