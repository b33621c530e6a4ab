/*
 * Registers factories for the "classes", "sessions" and "collection" windows. Each factory
 * captures the context and dialogs by reference, and the collection factory also captures the
 * registry. Those objects must therefore outlive every call to these factories.
 */
#include "ClassesWindows.h"

#include "classes/CollectionAskDialog.h"
#include "classes/RecordTable.h"
#include "classes/RecordTableWindow.h"
#include "shell/AppContext.h"
#include "shell/WindowRegistry.h"
#include "ui/Dialogs.h"

void registerClassesWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs) {
    registry.add(QStringLiteral("classes"), [&context, &dialogs](QWidget* parent) -> QWidget* {
        return new RecordTableWindow(RecordTable::classes(), context, dialogs, parent);
    });
    registry.add(QStringLiteral("sessions"), [&context, &dialogs](QWidget* parent) -> QWidget* {
        return new RecordTableWindow(RecordTable::sessions(), context, dialogs, parent);
    });
    registry.add(QStringLiteral("collection"),
                 [&registry, &context, &dialogs](QWidget* parent) -> QWidget* {
                     return new CollectionAskDialog(context, dialogs, registry, parent);
                 });
}
