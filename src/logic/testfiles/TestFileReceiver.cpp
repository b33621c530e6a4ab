/*
 * Runs one receive round over the monitoring server's elements. start() resets the counters and
 * calls processNext(), which walks element indices from 1 up to the count taken at start, sends
 * the receive word to the next connected PC and then waits. The wait ends in onElementClosed for
 * that element or in onTimeout, and both move on to the next element. When the walk passes
 * m_highest, finish() deletes the check record, shows the summary and emits finished. m_waiting
 * lets only one PC be awaited at a time, and m_server is a QPointer, so a destroyed server ends
 * the run.
 */
#include "logic/testfiles/TestFileReceiver.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "server/ControlServer.h"
#include "wire/TransferProtocol.h"

#include <QDir>
#include <QFile>

#include <algorithm>

QString TestFileReceiver::exitQuestion() {
    return QStringLiteral("請確認是否完成測驗檔案接收作業，確定離開") + QStringLiteral("\n\n") +
           QStringLiteral("若有學生尚未測驗完畢，請再執行收錄功能即可接收檔案");
}

// A pending text counts when it contains the enter-mode or file-sent keyword, contains the score
// keyword and is longer than 15 characters, or exactly equals one of the five whole-message
// keywords.
bool TestFileReceiver::isProtocolMessage(const QString& pending) {
    static const QStringList whole = {
        QString::fromLatin1(transfer::kSendFile), QString::fromLatin1(transfer::kSendFileName),
        QString::fromLatin1(transfer::kOpenFileToWrite),
        QString::fromLatin1(transfer::kCommandTake), QString::fromLatin1(transfer::kTheEnd)};
    return pending.contains(QLatin1String(transfer::kEnterMode)) ||
           (pending.size() > 15 &&
            pending.contains(QLatin1String(transfer::kScoreSendFromClient))) ||
           pending.contains(QLatin1String(transfer::kFileSendedSucess)) || whole.contains(pending);
}

QString TestFileReceiver::describe(const Pc& pc) {
    return pc.tag.isEmpty() ? pc.ip : pc.ip + QStringLiteral("　") + pc.tag;
}

TestFileReceiver::TestFileReceiver(const AppContext& context, Dialogs& dialogs,
                                   ControlServer& server, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs), m_server(&server) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kDefaultPcTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &TestFileReceiver::onTimeout);
    connect(&server, &ControlServer::elementClosed, this, &TestFileReceiver::onElementClosed);
    // The monitoring window ends its server only when it closes; a run cannot outlive it.
    connect(&server, &QObject::destroyed, this, &TestFileReceiver::stop);
}

QList<TestFileReceiver::Pc> TestFileReceiver::connectedPcs() const {
    QList<Pc> pcs;
    if (!m_server)
        return pcs;
    for (const ControlServer::ElementInfo& element : m_server->elements()) {
        if (element.state == ElementState::Connected)
            pcs.append({element.index, element.peerIp, element.tag});
    }
    return pcs;
}

void TestFileReceiver::start() {
    if (m_running || !m_server)
        return;
    m_running = true;
    m_timedOut.clear();
    m_next = 1;
    // The walk is bounded by the element count at start, so elements added during the run lie
    // beyond m_highest and are not visited.
    m_highest = static_cast<int>(m_server->elements().size());
    m_waiting = 0;
    m_position = 0;
    // The bar runs from 0 to the number of PCs - 1; with fewer than two PCs that would be an
    // endless busy bar, so it runs from 0 to 1.
    m_maximum = std::max(static_cast<int>(connectedPcs().size()) - 1, 1);
    emit progressChanged(0, m_maximum);
    // With no connected PC, processNext runs straight on to finish, so finished is emitted before
    // start returns.
    processNext();
}

void TestFileReceiver::stop() {
    m_running = false;
    m_waiting = 0;
    m_timeout.stop();
}

bool TestFileReceiver::confirmExit() {
    if (!m_dialogs.question(exitQuestion(), Dialogs::defaultTitle()))
        return false;
    stop();
    return true;
}

void TestFileReceiver::processNext() {
    // Guards against re-entry: while a PC is awaited, or after stop, further calls do nothing.
    if (!m_running || m_waiting != 0)
        return;
    if (!m_server) {
        stop();
        return;
    }
    while (m_next <= m_highest) {
        const int index = m_next++;
        const ControlServer::ElementInfo element = m_server->element(index);
        if (element.state != ElementState::Connected)
            continue;
        // A PC with part of a protocol message in its buffer is counted as skipped and is not sent
        // the receive word.
        if (isProtocolMessage(m_server->pendingText(index))) {
            emit pcFinished(element.peerIp, Outcome::Skipped);
            advanceProgress();
            continue;
        }
        m_waiting = index;
        m_waitingIp = element.peerIp;
        m_server->sendToElement(index, receivedWord());
        // The single-shot timer is restarted for each PC, so every PC gets the full interval.
        m_timeout.start();
        return;
    }
    finish();
}

void TestFileReceiver::onElementClosed(int index) {
    // Closes of any element other than the awaited one are ignored.
    if (!m_running || index != m_waiting)
        return;
    m_timeout.stop();
    m_waiting = 0;
    m_server->markFilesReceived(m_waitingIp);
    emit pcFinished(m_waitingIp, Outcome::Received);
    advanceProgress();
    // Carried on once the server has finished closing the element.
    QMetaObject::invokeMethod(this, &TestFileReceiver::processNext, Qt::QueuedConnection);
}

void TestFileReceiver::onTimeout() {
    if (!m_running || m_waiting == 0)
        return;
    m_waiting = 0;
    // The PC's ip is kept for the summary; its connection is left open as it is.
    m_timedOut << m_waitingIp;
    emit pcFinished(m_waitingIp, Outcome::TimedOut);
    advanceProgress();
    processNext();
}

void TestFileReceiver::advanceProgress() {
    ++m_position;
    // Position can pass the maximum. With 5 PCs the maximum is 4, and the fifth handled PC makes
    // the position 5, which is shown as 4.
    emit progressChanged(std::min(m_position, m_maximum), m_maximum);
}

void TestFileReceiver::finish() {
    m_running = false;
    // The check record in the drive folder is removed at the end of every run that reaches finish.
    const QString record = QDir(m_context.settings.driveDir()).filePath(checkRecordFileName());
    if (QFile::exists(record))
        QFile::remove(record);
    emit progressChanged(m_maximum, m_maximum);
    QString text = finishedMessage();
    if (!m_timedOut.isEmpty()) {
        text += QStringLiteral("\n\n下列電腦在 %1 秒內未關閉連線，檔案可能尚未收到，"
                               "請稍後再接收一次：\n")
                    .arg((m_timeout.interval() + 999) / 1000) +
                m_timedOut.join(QLatin1Char('\n'));
    }
    m_dialogs.information(text);
    // finish is reached only through processNext, so after stop() neither the dialog nor finished
    // appears.
    emit finished();
}
