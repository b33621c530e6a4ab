#pragma once

#include <QString>
#include <QStringList>

// What the two student list windows show around the caller's lines: the separator and the count
// line of the plain list, the count label of the pick list.
class StudentListText {
public:
    // The caption of the absent-seat list.
    static QString absentCaption() { return QStringLiteral("列出缺考座號"); }
    // 75 "=".
    static QString separator();
    // Absent seats are listed as "座號：" + seat; an empty list under the absent caption is one
    // too (nobody is absent).
    static bool isAbsentList(const QStringList& lines, const QString& caption);
    // "缺考人數：" + n + "人" for absent seats, else "目前連線人數：" + n + "人".
    static QString countLine(const QStringList& lines, const QString& caption);
    // The lines, two empty lines, the separator and the count line.
    static QStringList listLines(const QStringList& lines, const QString& caption);
    // "目前連線人數：" + n + "人".
    static QString connectedCount(int count);
};
