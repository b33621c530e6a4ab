/*
 * Runs one dispatch at a time. run() checks the PC table, asks the teacher to confirm, picks the
 * connected targets, lets the teacher choose files, loads them and starts a DispatchRun parented
 * to this object. onPcFinished() logs each failed PC. onRunFinished() moves the run into
 * m_finishedRun, clears the selection and reports the outcome before emitting finished(). m_run is
 * non-null only while a run is in progress, which is what isRunning() and the guard at the top of
 * run() test.
 */
#include "logic/monitor/DispatchCommand.h"

#include "core/DispatchFileChooser.h"
#include "core/DispatchPresenter.h"
#include "server/StudentConnections.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "records/StudentPcTable.h"
#include "store/ErrorLog.h"
#include "store/SqlError.h"
#include "store/TextCodec.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kDispatchTitle = QStringLiteral("派送作業");
const QString kMainScreen = QStringLiteral("主程式");

} // namespace

DispatchCommand::DispatchCommand(const AppContext& context, Dialogs& dialogs,
                                 StudentConnections& connections, DispatchFileChooser& chooser,
                                 DispatchPresenter* presenter, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs), m_connections(connections),
      m_chooser(chooser), m_presenter(presenter) {}

// onPcFinished also shows this message when PCs are sent one at a time.
QString DispatchCommand::connectionClosedMessage(const QString& address) {
    return QStringLiteral("學生電腦 IP=") + address +
           QStringLiteral(" 連線已關閉，無法派送給該位學生") + kCrLf +
           QStringLiteral("系統將繼續派送給下一位學生") + kCrLf +
           QStringLiteral("稍候請再單獨選擇該位學生進行派送。");
}

bool DispatchCommand::run(const DispatchKind& kind) {
    // A second command while sends are still under way is refused, not queued.
    if (isRunning()) {
        m_dialogs.information(QStringLiteral("派送作業進行中，請等目前的派送完成後再操作"),
                              kDispatchTitle);
        return false;
    }
    StudentPcTable::Selection selection;
    // A database error here is only logged, and the command stops without a message.
    try {
        selection = StudentPcTable().selection();
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("DispatchCommand"), error);
        return false;
    }
    // The empty table is checked before the selection, so the teacher sees the more basic problem
    // first.
    if (selection.rows == 0) {
        m_dialogs.warning(QStringLiteral("系統沒有偵測到任何學生電腦資料"));
        return false;
    }
    if (selection.selected == 0) {
        m_dialogs.warning(QStringLiteral("您尚未選取任何學生電腦資料"));
        return false;
    }
    if (!m_dialogs.question(QStringLiteral("若學生端有相同的檔案，則系統將會自動覆蓋") + kCrLf +
                                QStringLiteral("請問是否繼續操作"),
                            QStringLiteral("系統提示")))
        return false;

    // Targets are the selected rows at the main screen that are also connected right now. A SQL
    // failure while reading them gives an empty list, which is reported below like having no
    // targets.
    const QStringList targets = targetAddresses();
    if (targets.isEmpty()) {
        // The message distinguishes no connections at all from connected PCs that are unselected
        // or not at the main screen.
        m_dialogs.warning(
            m_connections.connectedCount() == 0
                ? QStringLiteral("沒有學生電腦連線中")
                : QStringLiteral("派送已中止，沒有學生可派送檔案或學生沒有開啟主程式"),
            kDispatchTitle);
        return false;
    }

    const std::optional<QStringList> chosen = m_chooser.chooseFiles(kind);
    // A cancelled chooser (nullopt) and an empty choice both stop the command.
    if (!chosen || chosen->isEmpty()) {
        m_dialogs.information(QStringLiteral("派送已中止"), kDispatchTitle);
        return false;
    }
    const TextCodec codec(m_context.settings.encoding);
    // The chosen paths are expanded and then read with the encoding from settings. A failure
    // carries the text shown to the teacher.
    const OrFailure<QList<DispatchFile>> files =
        DispatchPayload::load(DispatchPayload::expand(*chosen), codec);
    if (!files) {
        m_dialogs.warning(files.failure() + kCrLf + QStringLiteral("派送已中止"), kDispatchTitle);
        return false;
    }

    // The previous run finished long ago; no handler of it is on the stack any more.
    delete m_finishedRun;
    DispatchRun::Options options = DispatchRun::Options::fromSettings(m_context.settings);
    // A timeout set through setReplyTimeoutMs overrides the one read from settings.
    options.replyTimeoutMs = m_replyTimeoutMs;
    // The run is parented to this object, so at the latest it is deleted together with the
    // command.
    m_run = new DispatchRun(targets, *files, options, this);
    connect(m_run, &DispatchRun::pcFinished, this, &DispatchCommand::onPcFinished);
    connect(m_run, &DispatchRun::finished, this, &DispatchCommand::onRunFinished);
    // The presenter receives the run before start(), so it has the run before any signal start()
    // may emit.
    if (m_presenter)
        m_presenter->present(*m_run);
    m_run->start();
    return true;
}

QStringList DispatchCommand::targetAddresses() const {
    QStringList addresses;
    try {
        // Addresses selected for kMainScreen are kept only when their PC is connected at this
        // moment.
        for (const QString& ip : StudentPcTable().selectedAddresses(kMainScreen)) {
            if (m_connections.isConnected(ip))
                addresses << ip;
        }
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("DispatchCommand"), error);
    }
    return addresses;
}

void DispatchCommand::onPcFinished(int index) {
    // This handler is called for each PC, but only a failure leads to any action.
    const DispatchRun::Pc& pc = m_run->pc(index);
    if (pc.status != DispatchRun::Status::Failed)
        return;
    ErrorLog(m_context.settings)
        .write(QStringLiteral("Wsk2_err"), pc.reason,
               QString::number(pc.socketError < 0 ? 0 : pc.socketError),
               QStringLiteral("學生電腦 IP=") + pc.address);
    // One PC at a time: say so at once, as the dispatch goes on with the next PC. In parallel
    // the failed PCs are listed once at the end instead of stacking a box per PC.
    if (m_run->parallel() == 1)
        m_dialogs.warning(connectionClosedMessage(pc.address));
}

void DispatchCommand::onRunFinished() {
    // m_run is cleared first so that isRunning() is already false for the handlers of finished().
    // The run is parked in m_finishedRun rather than deleted.
    DispatchRun* run = m_run;
    m_run.clear();
    m_finishedRun = run;
    // A cancelled run keeps the selection as it was and shows no failure list.
    if (run->wasCancelled()) {
        m_dialogs.information(QStringLiteral("派送已中止"), kDispatchTitle);
        emit finished();
        return;
    }
    try {
        // The selection is cleared even when some PCs failed. This is why the message asks the
        // teacher to pick those PCs again one by one.
        StudentPcTable().setAllSelected(false);
        emit survoraChanged();
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("DispatchCommand"), error);
    }
    // The failed addresses are listed one per line after the heading.
    const QStringList failed = run->addressesWith(DispatchRun::Status::Failed);
    if (failed.isEmpty()) {
        m_dialogs.information(QStringLiteral("派送完畢"), kDispatchTitle);
    } else {
        m_dialogs.warning(QStringLiteral("派送完畢") + kCrLf + kCrLf +
                              QStringLiteral("下列學生電腦未能完成派送，請稍候再單獨選擇這些學生"
                                             "進行派送：") +
                              kCrLf + failed.join(kCrLf),
                          kDispatchTitle);
    }
    emit finished();
}
