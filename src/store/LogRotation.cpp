/*
 * A rotation is a chain of renames. Results are not checked, so a log that will not move stays in
 * use and keeps growing.
 */
#include "store/LogRotation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void LogRotation::makeRoom(const QString& path, qint64 incoming, qint64 limit) {
    const QFileInfo log(path);
    // An empty log takes any record, however large, so a single record never rotates alone.
    if (!log.exists() || log.size() == 0 || log.size() + incoming <= limit)
        return;
    QFile::remove(oldFile(path, kKeptFiles));
    // Going down from kKeptFiles - 1 (4 to 5, then 3 to 4, and so on) means each rename lands on a
    // name just freed.
    for (int n = kKeptFiles - 1; n >= 1; --n) {
        if (QFileInfo::exists(oldFile(path, n)))
            QFile::rename(oldFile(path, n), oldFile(path, n + 1));
    }
    QFile::rename(path, oldFile(path, 1));
}

QString LogRotation::oldFile(const QString& path, int n) {
    const QFileInfo log(path);
    const QString suffix = log.suffix();
    // A name without an extension gets the number at its end: "app" gives "app.1"; "a.b.log" gives
    // "a.b.1.log".
    const QString stem = suffix.isEmpty() ? log.fileName() : log.completeBaseName();
    const QString name = suffix.isEmpty() ? QStringLiteral("%1.%2").arg(stem).arg(n)
                                          : QStringLiteral("%1.%2.%3").arg(stem).arg(n).arg(suffix);
    return log.dir().filePath(name);
}
