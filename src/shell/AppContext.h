#pragma once

#include "store/Settings.h"

#include <QString>
#include <QStringList>

// Process-wide working values: written by the menus and dialogs, read by every window.
// One instance lives for the whole run and is passed by reference.
class AppContext {
public:
    static QString administrator() { return QStringLiteral("管理者"); }

    explicit AppContext(Settings settings = Settings()) : settings(std::move(settings)) {}

    Settings settings;

    // Who is working; compared with the owner of classes and sessions.
    QString currentUser = administrator();

    // Chosen by the main menu.
    QString workMode = QStringLiteral("OA_Keyin"); // "OA_Keyin" typing, "OA_CAI" office software
    QString family;                                // "Keyin" or "OA"
    QString subMode;           // "Keyin_Train", "Keyin_Test", "OA_Train" or "OA_Test"
    QString collectionCaption; // "ZRB2003CAI成績收錄" while an OA collection is chosen

    // True while typing test scores are collected, false for practice scores.
    bool testMode = true;

    // Collection context, chosen at collection setup and by the monitoring filters.
    QString currentSubject; // "CHN", "ENG", "NUM", "JPN" or empty
    QString currentClass;   // a class name, "*" for all
    QString currentSession; // a two-digit session, "*" for all, or a custom review name
    QString savedSession;
    QString reviewTarget;
    bool dialogConfirmed = false;
    bool reviewReload = false;

    // School identity from `teacherset`, unscrambled.
    QString schoolName;
    QString schoolCode;

    // Lines shown by the student list windows (absent seats, connected PCs).
    QStringList listLines;
};
