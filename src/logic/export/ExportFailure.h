#pragma once

#include <QString>

// An export file that could not be written. `existing`: the name was taken meanwhile and the
// file there was left as it was.
struct ExportFailure {
    QString path;
    QString reason;
    bool existing = false;

    QString text() const { return path + QStringLiteral("：") + reason; }
};
