// The long fuzz run of every parser of a student PC's bytes (bench/fuzz.sh builds it with the
// sanitizers): for each driver, the given number of seeded mutated inputs in a child process
// that is restarted after a crash and killed on a hang. Prints one line of figures per driver
// and exits 1 when anything crashed, hung or broke a promise.
#include "FuzzCampaign.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    QStringList drivers;
    FuzzCampaign::Options base;
    {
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
        parser.addOptions({inputs, seed, only, findings, hang});
        parser.process(app);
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
        if (!campaigns.back()->start(&error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(driver), qPrintable(error));
            return 2;
        }
    }
    for (bool running = true; running;) {
        running = false;
        for (const auto& campaign : campaigns) {
            QString error;
            running = campaign->poll(&error) || running;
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
        std::printf("%-8s %llu inputs in %.0f s, %d crashes, %d hangs, %d broken promises, "
                    "peak memory %.0f MB\n",
                    qPrintable(campaign->options().driver),
                    static_cast<unsigned long long>(f.inputs), f.seconds, f.crashes, f.hangs,
                    f.failures, double(f.peakKb) / 1024.0);
        clean = clean && f.crashes == 0 && f.hangs == 0 && f.failures == 0;
    }
    return clean ? 0 : 1;
}
