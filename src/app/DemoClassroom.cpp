/*
 * Runs the classroom simulator as a child process for the demo and passes on when it ends. start
 * and startOffice differ only in the arguments they give launch, which waits up to ten seconds for
 * the child to start. The child's exit code is passed on through this object's own finished
 * signal. The destructor stops a child that is still running, with SIGTERM first. endedNotice
 * builds the message the monitoring window shows when the classroom ends.
 */
#include "app/DemoClassroom.h"

#include <csignal>
#include <sys/prctl.h>

DemoClassroom::DemoClassroom(QObject* parent) : QObject(parent) {
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // A console that is killed must not leave its classroom behind.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(&m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus) { emit finished(exitCode); });
}

DemoClassroom::~DemoClassroom() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM first; if the child has not ended within 3 s it gets SIGKILL, and the second wait
    // collects it.
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

QString DemoClassroom::endedNotice(int exitCode, int handedIn, bool endsWithTheDemo) {
    const QString next = endsWithTheDemo
                             ? QStringLiteral("這是示範的最後一張圖片，程式隨即結束。")
                             : QStringLiteral("監控視窗可以繼續操作；關閉主視窗即結束示範。");
    // A nonzero code means the simulator ended early. Either message ends with the sentence chosen
    // above.
    if (exitCode != 0)
        return QStringLiteral("示範教室提早結束（模擬程式結束代碼 %1）：已收到 %2 份成績。")
                   .arg(exitCode)
                   .arg(handedIn) +
               next;
    return QStringLiteral("示範教室已下課：全班已繳交，%1 份成績留在示範資料夾中。").arg(handedIn) +
           next;
}

Failure DemoClassroom::start(const QString& simulator, quint16 controlPort) {
    return launch(simulator,
                  {QStringLiteral("--demo"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                   QStringLiteral("--port"), QString::number(controlPort),
                   QStringLiteral("--progress"), QStringLiteral("10")});
}

Failure DemoClassroom::startOffice(const QString& simulator, quint16 oaPort) {
    return launch(simulator,
                  {QStringLiteral("--oa"), QStringLiteral("--demo"), QStringLiteral("--host"),
                   QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(oaPort),
                   QStringLiteral("--progress"), QStringLiteral("10")});
}

Failure DemoClassroom::launch(const QString& simulator, const QStringList& arguments) {
    if (simulator.isEmpty())
        return QStringLiteral("找不到模擬教室程式 classroom-sim");
    m_process.start(simulator, arguments);
    // On failure the message carries the path and Qt's reason; a successful start returns an empty
    // Failure.
    if (!m_process.waitForStarted(10000))
        return QStringLiteral("無法啟動模擬教室程式 %1：%2")
            .arg(simulator, m_process.errorString());
    return std::nullopt;
}
