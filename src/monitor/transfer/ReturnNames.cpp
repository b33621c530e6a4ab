/*
 * Checks that a name sent by a student PC is a single plain path component, and maps a subject
 * code to its return folder.
 */
#include "ReturnNames.h"

namespace transfer {

bool isSafeReturnName(const QString& name, QString* why) {
    if (name.isEmpty()) {
        *why = QStringLiteral("名稱是空的");
        return false;
    }
    // The cap counts UTF-8 bytes, not characters: 100 CJK characters at 3 bytes each make 300
    // bytes and are refused.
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
    // Any ".." anywhere is refused, so "a..b" fails too, not only a bare parent reference.
    if (name == QLatin1String(".") || name.contains(QLatin1String(".."))) {
        *why = QStringLiteral("名稱含有上層目錄");
        return false;
    }
    return true;
}

QString subjectFolderName(const QString& subject) {
    // The code is trimmed and upper-cased first: " eng " gives "ETest", and any other code, empty
    // included, gives "CTest".
    const QString code = subject.trimmed().toUpper();
    if (code == QLatin1String("ENG"))
        return QStringLiteral("ETest");
    if (code == QLatin1String("NUM"))
        return QStringLiteral("NTest");
    if (code == QLatin1String("JPN"))
        return QStringLiteral("JTest");
    return QStringLiteral("CTest");
}

} // namespace transfer
