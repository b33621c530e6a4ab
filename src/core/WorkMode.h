#pragma once

#include <QString>

// What kind of work the console is doing: chosen by the main menu, and (the collection flag) by
// the monitoring window's collection-mode commands.
struct WorkMode {
    static QString typing() { return QStringLiteral("OA_Keyin"); }
    static QString office() { return QStringLiteral("OA_CAI"); }

    QString workMode = typing(); // "OA_Keyin" typing, "OA_CAI" office software
    QString family;              // "Keyin" or "OA"
    QString subMode;             // "Keyin_Train", "Keyin_Test", "OA_Train" or "OA_Test"
    QString collectionCaption;   // "ZRB2003CAI成績收錄" while an OA collection is chosen

    // True while typing test scores are collected, false for practice scores.
    bool testMode = true;

    bool isOffice() const { return workMode == office(); }
};
