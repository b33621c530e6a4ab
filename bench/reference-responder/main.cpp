// reference-responder: the console's replies without database or window, for load comparisons.
#include "ReferenceResponder.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Answers simulated student PCs like the console, without database or window. Prints "
        "\"listening ADDRESS:PORT\" once it listens."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address (127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port; 0 = any (0)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption encoding(QStringLiteral("encoding"),
                                      QStringLiteral("Wire encoding (CP950)."),
                                      QStringLiteral("name"), QStringLiteral("CP950"));
    const QCommandLineOption practice(QStringLiteral("practice"),
                                      QStringLiteral("Collect practice scores, not test scores."));
    const QCommandLineOption settle(QStringLiteral("settle-ms"),
                                    QStringLiteral("Quiet time that ends a message (25)."),
                                    QStringLiteral("ms"), QStringLiteral("25"));
    parser.addOptions({host, port, encoding, practice, settle});
    parser.process(app);

    const QHostAddress address(parser.value(host));
    bool isIpv4 = false;
    if ((address.toIPv4Address(&isIpv4) >> 24) != 127 || !isIpv4) {
        std::fputs("reference-responder listens on 127.0.0.0/8 only\n", stderr);
        return 2;
    }
    bool portOk = false;
    // toUInt fails on a sign or non-digits, so the range check needs only the upper bound. Port 0
    // leaves the choice of port to the system, and the settle time must be at least 1 ms.
    const uint portValue = parser.value(port).toUInt(&portOk);
    bool settleOk = false;
    const int settleMs = parser.value(settle).toInt(&settleOk);
    if (!portOk || portValue > 65535 || !settleOk || settleMs < 1) {
        std::fputs("bad --port or --settle-ms\n", stderr);
        return 2;
    }

    // Each simulated connection holds one descriptor, so the soft limit on open descriptors is
    // raised to the hard limit. If either call fails, the program carries on with the limit it
    // had.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }

    ReferenceResponder::Options options;
    options.encoding = parser.value(encoding).toLatin1();
    // Test scores are collected unless --practice is given.
    options.testMode = !parser.isSet(practice);
    options.settleMs = settleMs;
    ReferenceResponder responder(options);
    QString error;
    if (!responder.listen(address, static_cast<quint16>(portValue), &error)) {
        std::fprintf(stderr, "cannot listen: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The port comes from the responder, not the option, so with --port 0 the line names the port
    // actually bound. The flush is needed because stdout into a pipe is block-buffered, and a
    // parent waiting for this line would not see it otherwise.
    std::printf("listening %s:%u\n", address.toString().toLatin1().constData(), responder.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
