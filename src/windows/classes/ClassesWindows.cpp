/*
 * Registers three window factories by name: the class and session windows, which share one window
 * type fed with different table descriptions, and the collection dialog.
 */
#include "windows/classes/ClassesWindows.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/classes/RecordTable.h"
#include "logic/shell/WindowRegistry.h"
#include "windows/classes/CollectionAskDialog.h"
#include "windows/classes/RecordTableWindow.h"

void registerClassesWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs) {
    registry.add(QStringLiteral("classes"), [&context, &dialogs](QWidget* parent) -> QWidget* {
        return new RecordTableWindow(RecordTable::classes(), context, dialogs, parent);
    });
    registry.add(QStringLiteral("sessions"), [&context, &dialogs](QWidget* parent) -> QWidget* {
        return new RecordTableWindow(RecordTable::sessions(), context, dialogs, parent);
    });
    // The collection dialog also gets the registry, so that it can open the next window by name.
    // All three factories keep references, so the registry, context and dialogs must outlive them.
    registry.add(QStringLiteral("collection"),
                 [&registry, &context, &dialogs](QWidget* parent) -> QWidget* {
                     return new CollectionAskDialog(context, dialogs, registry, parent);
                 });
}
