/*
 * Helpers for stored data: a single-quote check, a file's byte size as a double (0 for directories
 * and missing paths alike, since only regular files count), and a 40-byte log preview.
 */
#include "store/StoreFunctions.h"

#include <QFileInfo>

namespace store {
bool quoteCheck(const QString& text) {
    return !text.contains(QLatin1Char('\''));
}

double fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? static_cast<double>(info.size()) : 0.0;
}

QString printablePreview(const QByteArray& bytes) {
    QByteArray shown = bytes.left(40);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '.';
    }
    return QString::fromLatin1(shown);
}
} // namespace store
