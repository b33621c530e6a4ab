/*
 * Shows the selection dialog for a dispatch kind, starting from the settings' drive folder, and
 * returns the files chosen in it.
 */
#include "windows/monitor/QtDispatchFileChooser.h"

#include "windows/monitor/SendPaperDialog.h"

#include "core/AppContext.h"

QtDispatchFileChooser::QtDispatchFileChooser(const AppContext& context, QWidget* parent)
    : m_context(context), m_parent(parent) {}

std::optional<QStringList> QtDispatchFileChooser::chooseFiles(const DispatchKind& kind) {
    SendPaperDialog dialog(kind, m_context.settings.driveDir(), m_parent);
    // Any close other than Accept, such as Cancel, gives nullopt, which callers can tell apart
    // from an accepted empty list.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenFiles();
}
