#include "SimReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {
double rounded(double value) {
    return std::round(value * 1000.0) / 1000.0;
}
} // namespace

QString phaseName(Phase phase) {
    switch (phase) {
    case Phase::Connect:
        return QStringLiteral("connect");
    case Phase::Login:
        return QStringLiteral("login");
    case Phase::Handshake:
        return QStringLiteral("handshake");
    case Phase::Score:
        return QStringLiteral("score");
    case Phase::Probe:
        return QStringLiteral("probe");
    }
    return QString();
}

QString SimReport::toText() const {
    QString text = description + u'\n';
    text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                .arg(QStringLiteral("phase"), -10)
                .arg(QStringLiteral("count"), 7)
                .arg(QStringLiteral("p50 ms"), 9)
                .arg(QStringLiteral("p95 ms"), 9)
                .arg(QStringLiteral("p99 ms"), 9)
                .arg(QStringLiteral("max ms"), 9);
    for (int i = 0; i < kPhaseCount; ++i) {
        const LatencyStats& s = phases[static_cast<size_t>(i)];
        if (s.count() == 0)
            continue;
        text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                    .arg(phaseName(static_cast<Phase>(i)), -10)
                    .arg(s.count(), 7)
                    .arg(s.percentile(50), 9, 'f', 2)
                    .arg(s.percentile(95), 9, 'f', 2)
                    .arg(s.percentile(99), 9, 'f', 2)
                    .arg(s.max(), 9, 'f', 2);
    }
    text += QStringLiteral("PCs: %1, done %2, failed %3, handed in %4 (score sum %5)\n")
                .arg(pcs)
                .arg(done)
                .arg(failed)
                .arg(handedIn)
                .arg(scoreSum);
    text += QStringLiteral("replies: %1 expected, %2 received, %3 missing; UpdateState sent: %4\n")
                .arg(repliesExpected)
                .arg(repliesReceived)
                .arg(repliesMissing())
                .arg(updatesSent);
    if (misbehaved > 0)
        text += QStringLiteral("misbehaving PCs: %1, connections closed by the console: %2\n")
                    .arg(misbehaved)
                    .arg(closedByConsole);
    text += QStringLiteral("wall time: %1 s\n").arg(wallMs / 1000.0, 0, 'f', 3);
    for (const QString& failure : failures)
        text += QStringLiteral("FAILED ") + failure + u'\n';
    if (failed > failures.size())
        text += QStringLiteral("(%1 more failures)\n").arg(failed - failures.size());
    return text;
}

QByteArray SimReport::toJson() const {
    QJsonObject phaseObject;
    for (int i = 0; i < kPhaseCount; ++i) {
        const LatencyStats& s = phases[static_cast<size_t>(i)];
        if (s.count() == 0)
            continue;
        phaseObject.insert(phaseName(static_cast<Phase>(i)),
                           QJsonObject{{QStringLiteral("count"), double(s.count())},
                                       {QStringLiteral("p50"), rounded(s.percentile(50))},
                                       {QStringLiteral("p95"), rounded(s.percentile(95))},
                                       {QStringLiteral("p99"), rounded(s.percentile(99))},
                                       {QStringLiteral("max"), rounded(s.max())}});
    }
    const QJsonObject root{{QStringLiteral("description"), description},
                           {QStringLiteral("ok"), ok()},
                           {QStringLiteral("pcs"), pcs},
                           {QStringLiteral("done"), done},
                           {QStringLiteral("failed"), failed},
                           {QStringLiteral("handed_in"), handedIn},
                           {QStringLiteral("score_sum"), scoreSum},
                           {QStringLiteral("replies_expected"), double(repliesExpected)},
                           {QStringLiteral("replies_received"), double(repliesReceived)},
                           {QStringLiteral("replies_missing"), double(repliesMissing())},
                           {QStringLiteral("updates_sent"), double(updatesSent)},
                           {QStringLiteral("misbehaved"), misbehaved},
                           {QStringLiteral("closed_by_console"), closedByConsole},
                           {QStringLiteral("wall_ms"), rounded(wallMs)},
                           {QStringLiteral("phases"), phaseObject},
                           {QStringLiteral("failures"), QJsonArray::fromStringList(failures)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
