/*
 * Registers the factories of two office-test windows under their keys. The lambdas capture the
 * registry, context and dialogs by reference, so these must outlive every window created through
 * them.
 */
#include "CompositionWindows.h"

#include "oa/CompositionWindow.h"
#include "oa/PaperMaintenanceWindow.h"
#include "shell/WindowRegistry.h"

void registerOaCompositionWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs) {
    registry.add(QStringLiteral("oa-compose"),
                 [&registry, &context, &dialogs](QWidget* parent) -> QWidget* {
                     return new CompositionWindow(context, registry, dialogs, parent);
                 });
    registry.add(QStringLiteral("oa-papers"), [&registry, &dialogs](QWidget* parent) -> QWidget* {
        return new PaperMaintenanceWindow(registry, dialogs, parent);
    });
}
