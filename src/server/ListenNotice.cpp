/*
 * Formats the listening line and writes it to standard error.
 */
#include "server/ListenNotice.h"

#include <cstdio>

namespace ListenNotice {

QString line(const QString& settingKey, quint16 port) {
    return QStringLiteral("score-monitor 監聽中：%1 連接埠 %2").arg(settingKey).arg(port);
}

void print(const QString& settingKey, quint16 port) {
    std::fputs((line(settingKey, port) + QLatin1Char('\n')).toUtf8().constData(), stderr);
    // Flushed at once so a script reading stderr sees the chosen port without waiting for the
    // buffer.
    std::fflush(stderr);
}

} // namespace ListenNotice
