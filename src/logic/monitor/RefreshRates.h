#pragma once

#include <QList>
#include <QString>

// The refresh-rate menu of the monitoring window: how often the counters and the grids follow
// the student PCs.
struct RefreshRate {
    int seconds;

    int milliseconds() const { return seconds * 1000; }
    // The menu button's caption while this rate is in force.
    QString caption() const { return QStringLiteral("設定更新頻率(%1秒)").arg(seconds); }
    // The menu entry.
    QString entry() const { return QStringLiteral("%1秒").arg(seconds); }

    static QList<RefreshRate> all() { return {{1}, {3}, {5}, {10}}; }
    static RefreshRate initial() { return {1}; }
};
