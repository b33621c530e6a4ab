// bench-oa-dispatch: the office-test dispatch console (its window and server, offscreen) with N
// simulated office-test PCs connected; one paper is dispatched to all of them. Measures how long
// the click on "立刻派送" takes, the time from it to the last confirmation, the console's CPU
// time and peak memory over it, how long the event loop was held up at most while the
// confirmations came in, and what one line costs in a short and in a long pane. Prints one JSON
// line.
#include "core/AppContext.h"
#include "logic/oa/OaPaperChoice.h"
#include "RunFigures.h"
#include "server/OaDispatchServer.h"
#include "store/Database.h"
#include "store/Sql.h"
#include "widgets/ConsoleDialogs.h"
#include "windows/oa/LogPane.h"
#include "windows/oa/OaDispatchWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Peak resident memory of this process so far, in megabytes.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void fail(const QString& reason) {
    std::fputs((reason + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::exit(2);
}

// The longest gap between two beats of a 5 ms timer: how long the console's event loop was
// held up at most.
class Heartbeat : public QObject {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, double(m_clock.nsecsElapsed()) / 1e6);
            m_clock.start();
        });
    }
    void start() {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    double stop() {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// What one line costs in a pane that already holds a given number of lines: every line written
// on its own and shown, the cheapest of three rounds (the rounds take turns between the panes,
// so a busy moment of the machine does not fall on one size only). Microseconds per line.
QList<double> microsecondsPerLine(const QList<int>& sizes) {
    std::vector<std::unique_ptr<LogPane>> panes;
    for (const int lines : sizes) {
        auto pane = std::make_unique<LogPane>(QStringLiteral("bench"));
        pane->resize(800, 300);
        pane->show();
        for (int line = 0; line < lines; ++line)
            pane->appendLine(
                QStringLiteral("2025/01/02 03:04:05   試卷編號：W03-0001 已確實被派送到 "
                               "IP位址：127.0.%1.%2 的電腦")
                    .arg(line / 250)
                    .arg(line % 250),
                Qt::darkGreen);
        pane->flush();
        panes.push_back(std::move(pane));
    }
    QApplication::processEvents();
    constexpr int kRounds = 3;
    constexpr int kTimed = 200;
    QList<double> cheapest(sizes.size(), 1e12);
    for (int round = 0; round < kRounds; ++round) {
        for (qsizetype size = 0; size < sizes.size(); ++size) {
            LogPane& pane = *panes[static_cast<size_t>(size)];
            QElapsedTimer clock;
            clock.start();
            for (int line = 0; line < kTimed; ++line) {
                pane.appendLine(QStringLiteral("2025/01/02 03:04:05   一行新的紀錄 %1").arg(line),
                                Qt::blue);
                pane.flush();
                QApplication::processEvents();
            }
            cheapest[size] = std::min(cheapest[size], double(clock.nsecsElapsed()) / 1e3 / kTimed);
        }
    }
    return cheapest;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Dispatches one paper to N simulated office-test PCs."));
    parser.addHelpOption();
    const QCommandLineOption pcsOption(QStringLiteral("pcs"), QStringLiteral("PCs (1000)."),
                                       QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption simOption(QStringLiteral("sim"),
                                       QStringLiteral("The classroom simulator."),
                                       QStringLiteral("path"), QStringLiteral(CLASSROOM_SIM));
    parser.addOptions({pcsOption, simOption});
    parser.process(app);
    const int pcs = parser.value(pcsOption).toInt();
    if (pcs < 1 || pcs > 60000)
        fail(QStringLiteral("--pcs must be from 1 to 60000"));

    QTemporaryDir dir;
    if (const Failure failure = Database::create(dir.path()))
        fail(*failure);
    Sql::exec(
        QStringLiteral("INSERT INTO OAGRP (Selected, Caption, FileNum, FileNo, Score, AP, "
                       "AddDate) VALUES (0, 'W03-0001', ?, 'W01,W03,W05,W06', "
                       "'25,25,25,25', 'Word', '2025/01/02 03:04:05')"),
        {QStringLiteral("W01 運動會邀請函,W03 校刊文章排版,W05 社區活動公告,W06 班會紀錄表格")});

    AppContext context(Settings::defaults(dir.path()));
    context.settings.oaPort = 0;
    context.mode.workMode = WorkMode::office();
    ConsoleDialogs dialogs;
    OaDispatchWindow window(context, dialogs, nullptr, QHostAddress(QHostAddress::LocalHost), true);
    window.show();
    if (!window.server().isListening())
        fail(QStringLiteral("the console does not listen"));
    const double idleMegabytes = peakMegabytes();

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(
        parser.value(simOption),
        {QStringLiteral("--oa"), QStringLiteral("--port"), QString::number(window.server().port()),
         QStringLiteral("--count"), QString::number(pcs), QStringLiteral("--stagger"),
         QStringLiteral("1"), QStringLiteral("--oa-listen-port"), QStringLiteral("0"),
         QStringLiteral("--expect-papers"), QStringLiteral("1"), QStringLiteral("--timeout"),
         QStringLiteral("120000"), QStringLiteral("--json"),
         // The PCs stay connected until the figures are taken, as a classroom would.
         QStringLiteral("--hold"), QStringLiteral("15")});
    if (!simulator.waitForStarted(10000))
        fail(QStringLiteral("cannot start the simulator: ") + simulator.errorString());

    QElapsedTimer loginClock;
    loginClock.start();
    LogPane* online = window.pane(OaPane::Online);
    if (!QTest::qWaitFor([&] { return online->lineCount() >= pcs; }, 300000))
        fail(QStringLiteral("only %1 of %2 PCs logged in").arg(online->lineCount()).arg(pcs));
    const double loginMs = double(loginClock.elapsed());

    window.papers().chooseKind(QStringLiteral("Word"));
    window.papers().clickCell(0, window.papers().model()->selectedColumn());
    window.server().pcs().setAllChecked(true);
    QApplication::processEvents();

    int confirmations = 0;
    QObject::connect(&window.server(), &OaDispatchServer::paperConfirmed, &window,
                     [&confirmations] { ++confirmations; });
    const double cpuBefore = RunFigures::cpuMilliseconds();
    QElapsedTimer clock;
    clock.start();
    const std::optional<PaperDispatch::Result> result = window.dispatchNow();
    const double clickMs = double(clock.nsecsElapsed()) / 1e6;
    // From here on the confirmations come in: how long is the console held up at most?
    Heartbeat heartbeat;
    heartbeat.start();
    if (!result || result->sent != pcs)
        fail(QStringLiteral("the dispatch reached %1 of %2 PCs")
                 .arg(result ? result->sent : 0)
                 .arg(pcs));
    if (!QTest::qWaitFor([&] { return confirmations == pcs; }, 300000)) {
        simulator.terminate();
        simulator.waitForFinished(10000);
        fail(QStringLiteral("only %1 of %2 PCs confirmed; the simulator saw: %3")
                 .arg(confirmations)
                 .arg(pcs)
                 .arg(QString::fromUtf8(simulator.readAllStandardOutput())));
    }
    const double confirmedMs = double(clock.nsecsElapsed()) / 1e6;
    const double cpuMs = RunFigures::cpuMilliseconds() - cpuBefore;
    window.pane(OaPane::Sent)->flush();
    const double longestStallMs = heartbeat.stop();
    const double peak = peakMegabytes();
    const int sentLines = window.pane(OaPane::Sent)->lineCount();

    simulator.terminate();
    simulator.waitForFinished(60000);
    const QJsonObject simReport =
        QJsonDocument::fromJson(simulator.readAllStandardOutput().trimmed()).object();

    const QList<double> perLine = microsecondsPerLine({10, 1000, 20000});
    const QJsonObject figures{
        {QStringLiteral("pcs"), pcs},
        {QStringLiteral("login_all_ms"), loginMs},
        {QStringLiteral("dispatch_click_ms"), clickMs},
        {QStringLiteral("last_confirmation_ms"), confirmedMs},
        {QStringLiteral("console_cpu_ms"), cpuMs},
        {QStringLiteral("longest_event_loop_stall_ms"), longestStallMs},
        {QStringLiteral("sent_log_lines"), sentLines},
        {QStringLiteral("idle_peak_mb"), idleMegabytes},
        {QStringLiteral("peak_mb"), peak},
        {QStringLiteral("pane_us_per_line_10"), perLine.at(0)},
        {QStringLiteral("pane_us_per_line_1000"), perLine.at(1)},
        {QStringLiteral("pane_us_per_line_20000"), perLine.at(2)},
        {QStringLiteral("sim_ok"), simReport.value(QStringLiteral("ok")).toBool()},
        {QStringLiteral("sim_papers"), simReport.value(QStringLiteral("papers")).toInt()},
        {QStringLiteral("sim_failures"), simReport.value(QStringLiteral("failures"))},
    };
    std::fputs(QJsonDocument(figures).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
