#pragma once

#include <QList>
#include <QString>

#include <optional>

// What a dispatch command sends: the kind of file, the file-name pattern the selection window
// lists and the label its captions use.
struct DispatchKind {
    QString menuCaption; // the teacher's menu item, e.g. "派送測驗試卷"
    QString kind;        // "LIB", "CUS", "RPT"; empty for any file
    QString pattern;     // "*.LIB", ..., "*.*"
    QString label;       // "測驗試卷", ...

    // Test papers are looked for in the LIB folder of the drive folder first.
    bool isTestPaper() const { return kind == QLatin1String("LIB"); }

    static const QList<DispatchKind>& all();
    static std::optional<DispatchKind> forMenuCaption(const QString& caption);
};
