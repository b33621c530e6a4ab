// classroom-sim: plays a classroom of student PCs against the console, on loopback only.
#include "OfficeClassroom.h"
#include "ScenarioRunner.h"
#include "SimOptions.h"
#include "wire/DirectConnections.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Every PC holds one socket: lift the descriptor limit as far as the hard limit allows.
void raiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// An interrupt or a termination request ends the run with a report: the handler only wakes the
// event loop through a socket pair, the rest happens there.
int g_signalSocket[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[1], &byte, 1);
}

void catchTerminationSignals(ClassroomRunner& runner, QObject* context) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSocket) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalSocket[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [&runner, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalSocket[0], &byte, 1);
        notifier->setEnabled(false);
        runner.interrupt();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESETHAND; // a second signal ends the program at once
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Runs the classroom (typing clients or office-test clients) and prints its report at the end.
int run(ClassroomRunner& runner, const ScenarioConfig& config) {
    QObject::connect(&runner, &ClassroomRunner::finished, qApp, [&](int exitCode) {
        const RunReport& report = runner.runReport();
        if (config.json)
            print(stdout, QString::fromUtf8(report.toJson()));
        else
            print(stdout, report.toText());
        QCoreApplication::exit(exitCode);
    });
    catchTerminationSignals(runner, qApp);
    QString error;
    if (!runner.start(&error)) {
        print(stderr, error + u'\n');
        return 2;
    }
    const QString ready = runner.readyLine();
    if (!ready.isEmpty())
        print(stderr, ready + u'\n');
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    useDirectConnections();
    QCoreApplication::setApplicationName(QStringLiteral("classroom-sim"));
    const SimOptions::Result options = SimOptions::parse(QCoreApplication::arguments());
    if (!options.config) {
        print(options.help ? stdout : stderr,
              options.help ? options.message : options.message + u'\n');
        return options.help ? 0 : 2;
    }
    raiseFileLimit();
    const ScenarioConfig& config = *options.config;
    if (config.office) {
        OfficeClassroom classroom(config);
        return run(classroom, config);
    }
    ScenarioRunner classroom(config);
    return run(classroom, config);
}
