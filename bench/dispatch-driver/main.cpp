// bench-dispatch: sends one file to N student PCs with the console's own dispatch logic (the
// DispatchRun behind the send window), K PCs at a time, and prints the times as one JSON line.
#include "RunFigures.h"
#include "server/DispatchPayload.h"
#include "server/DispatchRun.h"
#include "store/TextCodec.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// The call must come first in the && because it is what sets isIpv4; for an address that is not
// IPv4 it clears the flag, so such an address fails whatever value it returns.
bool isLoopback(const QHostAddress& address) {
    bool isIpv4 = false;
    return (address.toIPv4Address(&isIpv4) >> 24) == 127 && isIpv4;
}
} // namespace

// Checks the options, loads the one file, sends it to N consecutive loopback addresses through
// DispatchRun and prints one JSON line when the run finishes; exits 2 on bad options or an
// unreadable file, and 1 when any PC was not sent.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sends a file to N PCs with the console's dispatch logic."));
    parser.addHelpOption();
    const QCommandLineOption firstOption(QStringLiteral("first-address"),
                                         QStringLiteral("First PC (127.0.0.2)."),
                                         QStringLiteral("address"), QStringLiteral("127.0.0.2"));
    const QCommandLineOption pcsOption(QStringLiteral("pcs"), QStringLiteral("PCs (1)."),
                                       QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("The PCs' student port."), QStringLiteral("port"));
    const QCommandLineOption fileOption(QStringLiteral("file"), QStringLiteral("File to send."),
                                        QStringLiteral("path"));
    const QCommandLineOption parallelOption(QStringLiteral("parallel"),
                                            QStringLiteral("PCs served at a time (8)."),
                                            QStringLiteral("K"), QStringLiteral("8"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("Milliseconds per reply (30000)."),
                                           QStringLiteral("ms"), QStringLiteral("30000"));
    parser.addOptions(
        {firstOption, pcsOption, portOption, fileOption, parallelOption, timeoutOption});
    parser.process(app);

    const QHostAddress first(parser.value(firstOption));
    const int pcs = parser.value(pcsOption).toInt();
    const uint port = parser.value(portOption).toUInt();
    const quint32 last = first.toIPv4Address() + quint32(std::max(pcs, 1)) - 1;
    if (!isLoopback(first) || (last >> 24) != 127 || pcs < 1 || port == 0 || port > 65535 ||
        !parser.isSet(fileOption)) {
        std::fputs("need --first-address in 127.0.0.0/8, --pcs >= 1, --port and --file\n", stderr);
        return 2;
    }
    // The file is loaded once with the cp950 codec before any PC is contacted; a load failure
    // prints its reason and exits 2.
    const OrFailure<QList<DispatchFile>> files =
        DispatchPayload::load({parser.value(fileOption)}, TextCodec::cp950());
    if (!files) {
        std::fprintf(stderr, "%s\n", files.failure().toLocal8Bit().constData());
        return 2;
    }
    QStringList addresses;
    for (int i = 0; i < pcs; ++i)
        addresses << QHostAddress(first.toIPv4Address() + quint32(i)).toString();

    DispatchRun::Options options;
    options.port = static_cast<quint16>(port);
    options.parallel = parser.value(parallelOption).toInt();
    options.replyTimeoutMs = parser.value(timeoutOption).toInt();
    DispatchRun run(addresses, *files, options);
    // One clock per PC, indexed by the index the pcStarted and pcFinished signals carry, so each
    // PC's time runs from its own start and not from the run's.
    std::vector<QElapsedTimer> clocks(static_cast<size_t>(pcs));
    std::vector<double> pcMs;
    QObject::connect(&run, &DispatchRun::pcStarted, &run,
                     [&](int index) { clocks[static_cast<size_t>(index)].start(); });
    // Only PCs whose status is Sent add a time, so the percentiles describe successful sends;
    // failed PCs appear in "failed" and "failures" instead.
    QObject::connect(&run, &DispatchRun::pcFinished, &run, [&](int index) {
        if (run.pc(index).status == DispatchRun::Status::Sent)
            pcMs.push_back(double(clocks[static_cast<size_t>(index)].nsecsElapsed()) / 1e6);
    });
    QElapsedTimer wall;
    // Captured by reference and set just before run.start(), so the CPU figure leaves out option
    // parsing and file loading.
    double cpuAtStart = 0;
    QObject::connect(&run, &DispatchRun::finished, &app, [&] {
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const double cpuMs = RunFigures::cpuMilliseconds() - cpuAtStart;
        QJsonArray failures;
        for (int i = 0; i < run.pcCount(); ++i) {
            // At most 20 failure texts are kept to bound the line's length, while "failed" still
            // counts every PC that was not sent.
            if (run.pc(i).status != DispatchRun::Status::Sent && failures.size() < 20)
                failures.append(run.pc(i).address + QStringLiteral(": ") + run.pc(i).reason);
        }
        const QJsonObject result{
            {QStringLiteral("pcs"), pcs},
            {QStringLiteral("parallel"), run.parallel()},
            {QStringLiteral("bytes"), double(files->first().bytes.size())},
            {QStringLiteral("wall_ms"), wallMs},
            {QStringLiteral("cpu_ms"), cpuMs},
            {QStringLiteral("sent"), run.addressesWith(DispatchRun::Status::Sent).size()},
            {QStringLiteral("failed"), pcs - run.addressesWith(DispatchRun::Status::Sent).size()},
            {QStringLiteral("pc_ms_p50"), RunFigures::percentile(pcMs, 50)},
            {QStringLiteral("pc_ms_max"), RunFigures::percentile(pcMs, 100)},
            {QStringLiteral("failures"), failures}};
        std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputs("\n", stdout);
        // Ends the event loop; exec() below returns this code, 1 when any PC failed.
        QCoreApplication::exit(failures.isEmpty() ? 0 : 1);
    });
    // Both clocks start right before the run, after the signal connections are in place, so no
    // pcStarted signal is missed.
    cpuAtStart = RunFigures::cpuMilliseconds();
    wall.start();
    run.start();
    return QCoreApplication::exec();
}
