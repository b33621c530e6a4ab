#include "OfficeReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString latencyLine(const QString& name, const LatencyStats& stats) {
    return QStringLiteral("%1 %2 %3 %4 %5\n")
        .arg(name, -9)
        .arg(stats.count(), 7)
        .arg(stats.percentile(50), 9, 'f', 2)
        .arg(stats.percentile(99), 9, 'f', 2)
        .arg(stats.max(), 9, 'f', 2);
}

QJsonObject latencyJson(const LatencyStats& stats) {
    return {{QStringLiteral("count"), stats.count()},
            {QStringLiteral("p50_ms"), stats.percentile(50)},
            {QStringLiteral("p99_ms"), stats.percentile(99)},
            {QStringLiteral("max_ms"), stats.max()}};
}
} // namespace

void OfficeReport::addFailure(const QString& failure) {
    if (failures.size() < kFailuresKept)
        failures << failure;
    else
        ++failuresDropped;
}

QString OfficeReport::toText() const {
    QString text = description + u'\n';
    text += QStringLiteral("%1 %2 %3 %4 %5\n")
                .arg(QStringLiteral("reply"), -9)
                .arg(QStringLiteral("count"), 7)
                .arg(QStringLiteral("p50 ms"), 9)
                .arg(QStringLiteral("p99 ms"), 9)
                .arg(QStringLiteral("max ms"), 9);
    text += latencyLine(QStringLiteral("greeting"), greeting);
    if (school.count() > 0)
        text += latencyLine(QStringLiteral("school"), school);
    text +=
        QStringLiteral("PCs %1: done %2, failed %3, refused %4; papers confirmed %5 (on %6 PCs); "
                       "computer names %7; private messages %8; messages sent %9; "
                       "calls from the console %10, reconnects %11; %12 s\n")
            .arg(pcs)
            .arg(done)
            .arg(failed)
            .arg(refused)
            .arg(papers)
            .arg(pcsWithPaper)
            .arg(namesReported)
            .arg(privateMessages)
            .arg(messagesSent)
            .arg(calls)
            .arg(reconnects)
            .arg(wallMs / 1000.0, 0, 'f', 2);
    for (const QString& failure : failures)
        text += QStringLiteral("  failed: ") + failure + u'\n';
    if (failuresDropped > 0)
        text += QStringLiteral("  ... and %1 more failures\n").arg(failuresDropped);
    return text;
}

QByteArray OfficeReport::toJson() const {
    QJsonObject root{{QStringLiteral("description"), description},
                     {QStringLiteral("pcs"), pcs},
                     {QStringLiteral("done"), done},
                     {QStringLiteral("failed"), failed},
                     {QStringLiteral("refused"), refused},
                     {QStringLiteral("papers"), papers},
                     {QStringLiteral("pcs_with_paper"), pcsWithPaper},
                     {QStringLiteral("computer_names"), namesReported},
                     {QStringLiteral("private_messages"), privateMessages},
                     {QStringLiteral("messages_sent"), messagesSent},
                     {QStringLiteral("calls"), calls},
                     {QStringLiteral("reconnects"), reconnects},
                     {QStringLiteral("greeting"), latencyJson(greeting)},
                     {QStringLiteral("school"), latencyJson(school)},
                     {QStringLiteral("wall_ms"), wallMs},
                     {QStringLiteral("failures"), QJsonArray::fromStringList(failures)},
                     {QStringLiteral("ok"), ok()}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}
