/*
 * Wraps the caller's list lines with two blank lines, a separator and a count line. Whether a list
 * counts absent seats is read from its first line, or, when it is empty, from its caption.
 */
#include "logic/monitor/StudentListText.h"

namespace {
constexpr int kSeparatorWidth = 75;
const QString kSeatPrefix = QStringLiteral("座號");
} // namespace

QString StudentListText::separator() {
    return QString(kSeparatorWidth, QLatin1Char('='));
}

bool StudentListText::isAbsentList(const QStringList& lines, const QString& caption) {
    if (lines.isEmpty())
        return caption == absentCaption();
    // For a non-empty list the caption is not consulted; the first line alone decides.
    return lines.first().startsWith(kSeatPrefix);
}

QString StudentListText::countLine(const QStringList& lines, const QString& caption) {
    if (isAbsentList(lines, caption))
        return QStringLiteral("缺考人數：") + QString::number(lines.size()) + QStringLiteral("人");
    return connectedCount(static_cast<int>(lines.size()));
}

QStringList StudentListText::listLines(const QStringList& lines, const QString& caption) {
    // Example: three lines come back as seven, ending with the count for three.
    return QStringList(lines) << QString() << QString() << separator() << countLine(lines, caption);
}

QString StudentListText::connectedCount(int count) {
    return QStringLiteral("目前連線人數：") + QString::number(count) + QStringLiteral("人");
}
