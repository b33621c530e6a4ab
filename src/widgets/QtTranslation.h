#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the file dialogs' labels) in Traditional Chinese,
// from the translations Debian ships in qt6-translations-l10n. GUI thread, before any window.
namespace QtTranslation {
// Installs the translation into `app`; false when it is not on this machine (Qt's texts then
// stay English).
bool install(QCoreApplication& app);
} // namespace QtTranslation
