#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What tells the class window and the session window apart: their table, key field and texts.
// One editor and one window serve both through this description.
struct RecordTable {
    struct GridColumn {
        QString caption;
        int widthTwips = 0; // 0 for the hidden row-id column
    };

    QString windowName; // Qt objectName of the window
    QString caption;
    QString table;
    QString keyColumn;
    QString keyLabel;
    QString teacherLabel;
    int keyMaxLength = 0;
    bool keyDigitsOnly = false;
    bool hasMaxClass = false;
    // Classes are deleted by name and teacher; a session by the chosen row alone.
    bool deleteByKeyAndTeacher = false;

    // Grid columns by position; column 0 (the row id) is hidden.
    QList<GridColumn> columns;

    QString editRefused;
    QString deleteRefused;
    QString nothingToDelete;
    QString confirmDeleteSuffix; // after "確定刪除『" + key + "』"
    QString allDeleted;
    QString duplicate;
    QString savedSuffix; // after "『" + key + "』"
    // Shown above the empty grid, so a first-time teacher knows where to start.
    QString emptyHint;

    static const RecordTable& classes();
    static const RecordTable& sessions();
};

// Grid widths are given in twips; the screen works in pixels.
constexpr int twipsToPixels(int twips) {
    return twips / 15;
}

// CreateDate as stored: the day alone, at midnight.
inline QString recordDate(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}
