/*
 * Turns the figures an office-test run gathered into a report: a text block for a person, or one
 * compact JSON line for the benches. The text reuses RunReport's latency table and failure lines,
 * so its columns match those of the other kinds of run. The JSON carries the same counts under
 * fixed keys, both latency sets and the verdict from ok(), which is true only when no PC failed
 * and every PC finished.
 */
#include "OfficeReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Only the 50th and 99th percentiles go out, the same two the text table shows, next to the count
// and the maximum.
QJsonObject latencyJson(const LatencyStats& stats) {
    return {{QStringLiteral("count"), stats.count()},
            {QStringLiteral("p50_ms"), stats.percentile(50)},
            {QStringLiteral("p99_ms"), stats.percentile(99)},
            {QStringLiteral("max_ms"), stats.max()}};
}
} // namespace

QString OfficeReport::toText() const {
    // Negative, so the reply names are left-aligned in a nine-column field.
    constexpr int kNameWidth = -9;
    const std::initializer_list<int> percentiles{50, 99};
    QString text = description + u'\n';
    text += latencyHeader(QStringLiteral("reply"), kNameWidth, percentiles);
    text += latencyRow(QStringLiteral("greeting"), kNameWidth, greeting, percentiles);
    // A run whose PCs never asked for the school has no school times, so that row is left out
    // instead of being printed with a zero count.
    if (school.count() > 0)
        text += latencyRow(QStringLiteral("school"), kNameWidth, school, percentiles);
    // The wall time is printed in seconds with two decimals, so a wallMs of 2500 prints as 2.50.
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
    return text +
           failureLines(QStringLiteral("  failed: "), QStringLiteral("  ... and %1 more failures"));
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
    // Compact and ended by a newline, so each report is exactly one line. The school entry is
    // always there, with a count of zero when nothing was timed.
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}
