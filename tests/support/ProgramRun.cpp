/*
 * Runs a program as a child process with a cleaned environment, waits for it and gathers its exit
 * state and both outputs as UTF-8 text, and reads a listening port out of that output.
 */
#include "ProgramRun.h"

#include <QProcess>
#include <QRegularExpression>

namespace programrun {
QProcessEnvironment environment(bool display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The data directory variable and any display settings are removed so the child inherits none;
    // with display set it gets the offscreen platform instead.
    env.remove(QStringLiteral("SCORE_MONITOR_DATA"));
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

Finished run(const QString& program, const QStringList& arguments, bool display) {
    QProcess process;
    process.setProcessEnvironment(environment(display));
    process.start(program, arguments);
    Finished result;
    // After 60 seconds the child is killed and waited for again, so the exit state and output are
    // read from an ended process while finished stays false.
    result.finished = process.waitForFinished(60000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
quint16 listenedPort(const QString& output, const QString& key) {
    const QRegularExpression notice(
        QStringLiteral("監聽中：%1 連接埠 (\\d+)").arg(QRegularExpression::escape(key)));
    quint16 port = 0;
    // The last notice for the key wins; with none, the port stays 0.
    for (const QRegularExpressionMatch& match : notice.globalMatch(output))
        port = static_cast<quint16>(match.captured(1).toUInt());
    return port;
}
} // namespace programrun
