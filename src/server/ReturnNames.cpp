/*
 * Checks that a returned file or folder name is one plain path component, and maps a sub-folder
 * name to its landing folder, preferring the session folder for a seat name.
 */
#include "server/ReturnNames.h"

#include <QDir>
#include <QFileInfo>

namespace transfer {

bool isSafeReturnName(const QString& name, QString* why) {
    if (name.isEmpty()) {
        *why = QStringLiteral("名稱是空的");
        return false;
    }
    // The limit counts UTF-8 bytes, not characters: a 100-character Chinese name is 300 bytes and
    // is refused.
    if (name.toUtf8().size() > kMaxNameBytes) {
        *why = QStringLiteral("名稱過長");
        return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            *why = QStringLiteral("名稱含有控制字元");
            return false;
        }
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            *why = QStringLiteral("名稱含有路徑分隔符號");
            return false;
        }
        if (c == QLatin1Char(':')) {
            *why = QStringLiteral("名稱含有磁碟代號");
            return false;
        }
    }
    // Any ".." anywhere is refused, so "a..b" fails too; a lone "." would name the folder itself.
    if (name == QLatin1String(".") || name.contains(QLatin1String(".."))) {
        *why = QStringLiteral("名稱含有上層目錄");
        return false;
    }
    return true;
}

namespace {
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString returnFolder(const QString& subjectFolder, const QString& subFolder) {
    const QDir subject(subjectFolder);
    if (subFolder.isEmpty())
        return subject.path();
    // For example, "0105" has digits at positions 2 and 3, so it lands in subject/01/0105 when
    // subject/01 is a folder, and otherwise in subject/0105.
    const bool seatName =
        subFolder.size() == 4 && isAsciiDigit(subFolder[2]) && isAsciiDigit(subFolder[3]);
    if (seatName) {
        const QString session = subFolder.left(2);
        if (QFileInfo(subject.filePath(session)).isDir())
            return QDir(subject.filePath(session)).filePath(subFolder);
    }
    return subject.filePath(subFolder);
}

} // namespace transfer
