/*
 * Loads Qt's own Traditional Chinese translations from Qt's translation folder and installs them
 * into the application.
 */
#include "widgets/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTranslation {

bool install(QCoreApplication& app) {
    // Parented to `app`, so a translator that is installed lives as long as the application.
    auto* translator = new QTranslator(&app);
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    // Looks in Qt's translations folder for a file named from the qtbase prefix, the underscore
    // and the Taiwan Chinese locale.
    if (!translator->load(taiwan, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Nothing is installed when no file loads, so the translator is freed here.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace QtTranslation
