/*
 * Turns the measurements of a run of simulated PCs into a plain-text table or an indented JSON
 * document, and gives each phase its stable snake_case name. Both outputs walk the same per-phase
 * latency array in enum order and skip phases that recorded no sample, so a phase shows up in
 * either form only if it was measured. The text form adds summary lines only when their counts
 * make them relevant, while the JSON form always carries every counter, a "transfer" block and the
 * list of failures.
 */
#include "SimReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {
// Rounds to three decimals for the JSON output, e.g. 12.34567 ms becomes 12.346.
double rounded(double value) {
    return std::round(value * 1000.0) / 1000.0;
}
} // namespace

// Gives the name used both as the text row label and as the JSON key of a phase; a value outside
// the enum falls through the switch and gets an empty string.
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
    case Phase::ReturnOffer:
        return QStringLiteral("return_offer");
    case Phase::ReturnNameOffer:
        return QStringLiteral("return_name_offer");
    case Phase::ReturnName:
        return QStringLiteral("return_name");
    case Phase::ReturnOpen:
        return QStringLiteral("return_open");
    case Phase::ReturnTake:
        return QStringLiteral("return_take");
    case Phase::ReturnBlock:
        return QStringLiteral("return_block");
    case Phase::ReturnLastBlock:
        return QStringLiteral("return_last_block");
    case Phase::ReturnEnd:
        return QStringLiteral("return_end");
    case Phase::ReturnFile:
        return QStringLiteral("return_file");
    case Phase::ReceiveFile:
        return QStringLiteral("receive_file");
    }
    return QString();
}

// Bytes are divided by 10^6 and the wall time is turned into seconds, e.g. 5,000,000 bytes in 2500
// ms gives 5 / 2.5 = 2.0; a zero wall time yields 0 rather than a division by zero.
double SimReport::returnMegabytesPerSecond() const {
    return returnWallMs > 0 ? double(bytesReturned) / 1e6 / (returnWallMs / 1000.0) : 0.0;
}

QString SimReport::toText() const {
    // The same name width and percentile list go to the header and to every row, so the columns
    // line up.
    constexpr int kNameWidth = -17;
    const std::initializer_list<int> percentiles{50, 95, 99};
    QString text = description + u'\n';
    text += latencyHeader(QStringLiteral("phase"), kNameWidth, percentiles);
    for (int i = 0; i < kPhaseCount; ++i) {
        const LatencyStats& s = phases[static_cast<size_t>(i)];
        // Phases with no samples get no row, so a run without file transfers shows only the
        // control phases.
        if (s.count() > 0)
            text += latencyRow(phaseName(static_cast<Phase>(i)), kNameWidth, s, percentiles);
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
    // Misbehaviour, returned-file and received-file lines appear only when their counts are
    // non-zero, which keeps the report of an ordinary run short.
    if (misbehaved > 0)
        text += QStringLiteral("misbehaving PCs: %1, connections closed by the console: %2\n")
                    .arg(misbehaved)
                    .arg(closedByConsole);
    if (!returned.isEmpty())
        text += QStringLiteral("files returned: %1, %2 bytes in %3 s (%4 MB/s)\n")
                    .arg(returned.size())
                    .arg(bytesReturned)
                    .arg(returnWallMs / 1000.0, 0, 'f', 3)
                    .arg(returnMegabytesPerSecond(), 0, 'f', 2);
    if (filesReceived > 0 || receiveFailures > 0)
        text += QStringLiteral("files received: %1, %2 bytes; broken dispatches: %3\n")
                    .arg(filesReceived)
                    .arg(bytesReceived)
                    .arg(receiveFailures);
    text += QStringLiteral("wall time: %1 s\n").arg(wallMs / 1000.0, 0, 'f', 3);
    // Failure lines come last, after the wall time, so the summary reads first.
    return text + failureLines(QStringLiteral("FAILED "), QStringLiteral("(%1 more failures)"));
}

QByteArray SimReport::toJson() const {
    QJsonObject phaseObject;
    // Reports the same three percentiles as the text table, plus the maximum, all rounded to
    // microsecond precision.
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
    QJsonArray files;
    // One entry per confirmed file, in the order they were stored in the list; the hex MD5 bytes
    // are read as Latin-1 text.
    for (const ReturnedFile& file : returned)
        files.append(QJsonObject{{QStringLiteral("pc"), file.pc},
                                 {QStringLiteral("name"), file.name},
                                 {QStringLiteral("size"), double(file.size)},
                                 {QStringLiteral("md5"), QString::fromLatin1(file.md5)},
                                 {QStringLiteral("ms"), rounded(file.ms)}});
    const QJsonObject transfer{{QStringLiteral("files_returned"), double(returned.size())},
                               {QStringLiteral("bytes_returned"), double(bytesReturned)},
                               {QStringLiteral("return_wall_ms"), rounded(returnWallMs)},
                               {QStringLiteral("return_mb_s"), rounded(returnMegabytesPerSecond())},
                               {QStringLiteral("returned"), files},
                               {QStringLiteral("files_received"), double(filesReceived)},
                               {QStringLiteral("bytes_received"), double(bytesReceived)},
                               {QStringLiteral("receive_failures"), receiveFailures}};
    // "ok" is the report's own verdict, which also requires that no reply went missing and no
    // dispatch failed, so a consumer can check one field.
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
                           {QStringLiteral("transfer"), transfer},
                           {QStringLiteral("failures"), QJsonArray::fromStringList(failures)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
