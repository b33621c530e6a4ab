#include "StoreFunctions.h"

#include <QFileInfo>

namespace store {
bool quoteCheck(const QString& text) {
    return !text.contains(QLatin1Char('\''));
}

double fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? static_cast<double>(info.size()) : 0.0;
}
} // namespace store
