/*
 * Shared helpers that each run's report uses for its failure list and its latency table.
 */
#include "RunReport.h"

void RunReport::addFailure(const QString& failure) {
    // Only the first kFailuresKept failures are kept: with 25 failures, 20 are listed and
    // failuresDropped is 5.
    if (failures.size() < kFailuresKept)
        failures << failure;
    else
        ++failuresDropped;
}

QString RunReport::latencyHeader(const QString& title, int nameWidth,
                                 std::initializer_list<int> percentiles) {
    // Widths match latencyRow's: the name column, then the count in 7 columns and each value in 9,
    // so the numbers sit under their titles.
    QString text = QStringLiteral("%1 %2").arg(title, nameWidth).arg(QStringLiteral("count"), 7);
    for (const int percent : percentiles)
        text += QStringLiteral(" %1").arg(QStringLiteral("p%1 ms").arg(percent), 9);
    return text + QStringLiteral(" %1\n").arg(QStringLiteral("max ms"), 9);
}

QString RunReport::latencyRow(const QString& name, int nameWidth, const LatencyStats& stats,
                              std::initializer_list<int> percentiles) {
    QString text = QStringLiteral("%1 %2").arg(name, nameWidth).arg(stats.count(), 7);
    for (const int percent : percentiles)
        text += QStringLiteral(" %1").arg(stats.percentile(percent), 9, 'f', 2);
    return text + QStringLiteral(" %1\n").arg(stats.max(), 9, 'f', 2);
}

QString RunReport::failureLines(const QString& prefix, const QString& dropped) const {
    QString text;
    for (const QString& failure : failures)
        text += prefix + failure + u'\n';
    // The `dropped` line appears only when some failures were left out.
    if (failuresDropped > 0)
        text += dropped.arg(failuresDropped) + u'\n';
    return text;
}
