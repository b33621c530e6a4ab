// The long fuzz run of every parser of a student PC's bytes (bench/fuzz.sh builds it with the
// sanitizers): for each driver, the given number of seeded mutated inputs in a child process
// that is restarted after a crash and killed on a hang. Prints one line of figures per driver
// and exits 1 when anything crashed, hung or broke a promise.
#include "FuzzCampaign.h"
#include "FuzzDrivers.h"
#include "FuzzWorld.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {
// A saved input run again under a debugger's eye: its driver, in this process, timed.
int replayInput(const QString& path, const QString& driverName) {
    // Exit statuses follow the campaign mode: 2 when the file cannot be read or no driver has the
    // name, 1 when the driver reports a broken promise, 0 otherwise.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 2;
    }
    const QByteArray input = file.readAll();
    // The world is built on a fresh temporary folder, which QTemporaryDir removes when replayInput
    // returns.
    QTemporaryDir dir;
    FuzzWorld world(dir.path());
    // Drivers are matched by exact name, and the first match runs and returns, so a later driver
    // with the same name is never reached.
    for (const FuzzDriver& driver : FuzzDrivers(world).all()) {
        if (driver.name != driverName)
            continue;
        QElapsedTimer timer;
        timer.start();
        // An empty result means the input kept every promise; otherwise it holds the reason, which
        // is printed after the time.
        const QString broken = driver.run(input);
        std::printf("%s: %lld bytes in %lld ms%s%s\n", qPrintable(driverName),
                    static_cast<long long>(input.size()), static_cast<long long>(timer.elapsed()),
                    broken.isEmpty() ? "" : ": ", qPrintable(broken));
        return broken.isEmpty() ? 0 : 1;
    }
    std::fprintf(stderr, "no driver named %s\n", qPrintable(driverName));
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    QStringList drivers;
    FuzzCampaign::Options base;
    {
        // The application object and the parser live only inside this block, so both are destroyed
        // before any campaign starts its child process.
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("Long fuzz run of the peer parsers"));
        parser.addHelpOption();
        const QCommandLineOption inputs(QStringLiteral("inputs"),
                                        QStringLiteral("inputs per driver (1000000)"),
                                        QStringLiteral("N"), QStringLiteral("1000000"));
        const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("run seed (1)"),
                                      QStringLiteral("N"), QStringLiteral("1"));
        const QCommandLineOption only(QStringLiteral("driver"),
                                      QStringLiteral("one driver only (control, returns)"),
                                      QStringLiteral("NAME"));
        const QCommandLineOption findings(QStringLiteral("findings"),
                                          QStringLiteral("folder for saved inputs"),
                                          QStringLiteral("DIR"), QStringLiteral("fuzz-findings"));
        const QCommandLineOption hang(QStringLiteral("hang-seconds"),
                                      QStringLiteral("one input longer than this is a hang (10)"),
                                      QStringLiteral("S"), QStringLiteral("10"));
        const QCommandLineOption replay(QStringLiteral("replay"),
                                        QStringLiteral("run one saved input with --driver, in this "
                                                       "process, and print its time"),
                                        QStringLiteral("FILE"));
        parser.addOptions({inputs, seed, only, findings, hang, replay});
        parser.process(app);
        // Replay runs no campaigns at all; without --driver, the name passed on is empty and is
        // then reported as not found unless some driver has that name.
        if (parser.isSet(replay))
            return replayInput(parser.value(replay), parser.value(only));
        // toULongLong and toInt give 0 for text that is not a number, so a mistyped --inputs or
        // --hang-seconds becomes 0 rather than an error.
        base.inputs = parser.value(inputs).toULongLong();
        base.seed = parser.value(seed).toULongLong();
        base.findingsDir = parser.value(findings);
        base.hangSeconds = parser.value(hang).toInt();
        drivers = parser.isSet(only)
                      ? QStringList{parser.value(only)}
                      : QStringList{QStringLiteral("control"), QStringLiteral("returns")};
    }
    // The campaigns run side by side, one child each; this process only looks after them.
    std::vector<std::unique_ptr<FuzzCampaign>> campaigns;
    for (const QString& driver : drivers) {
        FuzzCampaign::Options options = base;
        options.driver = driver;
        campaigns.push_back(std::make_unique<FuzzCampaign>(options));
        QString error;
        // Every campaign is started before any is polled, and the program exits with 2 at the
        // first one that cannot start.
        if (!campaigns.back()->start(&error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(driver), qPrintable(error));
            return 2;
        }
    }
    // Each round polls every campaign and then sleeps 100 ms; the loop ends after the first round
    // in which no poll returned true.
    for (bool running = true; running;) {
        running = false;
        for (const auto& campaign : campaigns) {
            QString error;
            // poll stands before the ||, so every campaign is looked after in each round, even
            // when an earlier one already reported that it is running.
            running = campaign->poll(&error) || running;
            // One campaign that stops early ends the whole program with 2, and the figures of the
            // others are not printed.
            if (!error.isEmpty()) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(campaign->options().driver),
                             qPrintable(error));
                return 2;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool clean = true;
    for (const auto& campaign : campaigns) {
        const FuzzCampaign::Figures& f = campaign->figures();
        // peakKb is printed in megabytes: 262144 kB shows as 256 MB.
        std::printf("%-8s %llu inputs in %.0f s, %d crashes, %d hangs, %d broken promises, "
                    "peak memory %.0f MB\n",
                    qPrintable(campaign->options().driver),
                    static_cast<unsigned long long>(f.inputs), f.seconds, f.crashes, f.hangs,
                    f.failures, double(f.peakKb) / 1024.0);
        // A single crash, hang or broken promise in any driver makes the exit status 1.
        clean = clean && f.crashes == 0 && f.hangs == 0 && f.failures == 0;
    }
    return clean ? 0 : 1;
}
