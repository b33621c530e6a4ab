// classroom-sim: plays a classroom of student PCs against the console, on loopback only.
#include "ScenarioRunner.h"
#include "SimOptions.h"

#include <QCoreApplication>

#include <cstdio>
#include <sys/resource.h>

namespace {
// Every PC holds one socket: lift the descriptor limit as far as the hard limit allows.
void raiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("classroom-sim"));
    const SimOptions::Result options = SimOptions::parse(QCoreApplication::arguments());
    if (!options.config) {
        print(options.help ? stdout : stderr,
              options.help ? options.message : options.message + u'\n');
        return options.help ? 0 : 2;
    }
    raiseFileLimit();

    ScenarioRunner runner(*options.config);
    QObject::connect(&runner, &ScenarioRunner::finished, &app, [&](int exitCode) {
        if (options.config->json)
            print(stdout, QString::fromUtf8(runner.report().toJson()));
        else
            print(stdout, runner.report().toText());
        QCoreApplication::exit(exitCode);
    });
    QString error;
    if (!runner.start(&error)) {
        print(stderr, error + u'\n');
        return 2;
    }
    return QCoreApplication::exec();
}
