/*
 * Runs the console's control listener and drives every PC connection on it. An accepted socket
 * gets an index from the pool and a ControlConnection, reused for later connections on the same
 * index; each message is first offered to the continuation joiner, then decoded and passed to
 * ControlCommands, and the outcome becomes replies, a tag, table signals or an end. A score holds
 * its connection until ScoreCommits settles it, and a message that meets busy or failing storage
 * is held and retried on a single-shot timer, with each storage episode logged and shown once. A
 * one-second housekeeping timer relistens, trims the database log when disk room is low, flushes
 * suppressed log counts, ends stuck connections and publishes counters.
 */
#include "server/ControlServer.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "server/ListenFailure.h"
#include "server/ListenNotice.h"
#include "server/StorageStatus.h"
#include "store/Database.h"
#include "store/DiskSpace.h"
#include "store/LogRateLimiter.h"
#include "wire/ControlConnection.h"
#include "wire/ControlMessage.h"
#include "wire/ControlWords.h"
#include "wire/TransferProtocol.h"

namespace {
// Used both as the listen backlog and as the pending-connection cap, so a burst of PCs can queue
// while the console is paused.
constexpr int kBacklog = 1024;
constexpr int kHousekeepingMs = 1000;
const QString kConnectionMode = controlwords::connectionMode();
const QString kNoRemark = QStringLiteral("無");

// Each call builds its own ErrorLog and limiter, so the control cap, the file cap and m_log never
// share a limiter.
ConnectionCap capOf(const Settings& settings, const QString& module) {
    return ConnectionCap(settings.maxPerAddress, settings.maxConnections,
                         ErrorLog(settings, std::make_shared<LogRateLimiter>(1)), module);
}
} // namespace

ControlServer::ControlServer(const AppContext& context, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs),
      m_log(context.settings, std::make_shared<LogRateLimiter>(context.settings.logPerMinute)),
      m_filesCap(capOf(context.settings, QStringLiteral("Wsk2_Error_Error"))),
      m_codec(std::make_shared<TextCodec>(context.settings.encoding)),
      m_receivedReply(m_codec->encode(ScoreFiling::receivedReply())), m_scores(context.mode, m_pcs),
      m_commands(context, m_pcs, m_scores, m_students, m_classes),
      m_rules(ControlMessage::framingRules(
          m_codec, [this](const QStringList& record) { return m_scores.fieldsNeeded(record); })),
      m_returns(context, *this, m_codec, m_log), m_files(m_log, m_filesCap, m_returns),
      m_elements(capOf(context.settings, QStringLiteral("Wsk1_Error_Error"))),
      m_scoreCommits(m_scores), m_continuation(context.settings.graceMs) {
    // Only setup: listening begins in start().
    m_listener.setListenBacklogSize(kBacklog);
    m_listener.setMaxPendingConnections(kBacklog);
    connect(&m_listener, &QTcpServer::newConnection, this, &ControlServer::acceptPending);
    connect(&m_listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        m_log.write(QStringLiteral("Wsk1_Error_Error"), m_listener.errorString(),
                    QStringLiteral("0"), kNoRemark);
    });
    connect(&m_returns, &ReturnService::tablesChanged, this, &ControlServer::pcTableChanged);
    connect(&m_returns, &ReturnService::fileReceived, this, &ControlServer::fileReceived);
    connect(&m_scoreCommits, &ScoreCommits::settled, this, &ControlServer::onScoresSettled);
    connect(&m_scoreCommits, &ScoreCommits::storageTrouble, this, &ControlServer::onStorageTrouble);
    connect(&m_scoreCommits, &ScoreCommits::storageWorks, this, &ControlServer::onStorageWorks);
    // Single-shot, and waitForStorage starts it only when idle, so one timeout retries every
    // message waiting by then.
    m_messageRetry.setSingleShot(true);
    connect(&m_messageRetry, &QTimer::timeout, this, &ControlServer::retryWaitingMessages);
    m_housekeeping.setInterval(kHousekeepingMs);
    connect(&m_housekeeping, &QTimer::timeout, this, &ControlServer::housekeeping);
}

ControlServer::~ControlServer() {
    {
        // What is settled now has nobody left to answer.
        const QSignalBlocker quiet(m_scoreCommits);
        // Queued scores are still written, but with the signal blocked the settled list is not
        // delivered, so no reply goes to a connection about to be deleted.
        m_scoreCommits.commit();
    }
    m_log.flushSuppressed(true);
    m_elements.flushSuppressed(true);
    m_filesCap.flushSuppressed(true);
    // Close the connections while the server is whole: closing must not call back into it.
    for (int index = 1; index <= m_elements.highest(); ++index) {
        ControlConnection* element = m_elements.at(index);
        element->close();
        delete element;
    }
}

bool ControlServer::start() {
    SocketElements::raiseOpenFileLimit();
    // Set before listening, so keepListening retries the control port even when this first listen
    // fails.
    m_started = true;
    try {
        // A database error here is logged and start goes on with whatever the table holds.
        m_pcs.clear();
    } catch (const SqlError& error) {
        m_log.write(QStringLiteral("Wsk1_Error_Error"), error.text(), QStringLiteral("0"),
                    kNoRemark);
    }
    emit pcTableChanged();
    const bool controlOk = listenControl();
    // A file listener failure is reported to the teacher but does not change the return value,
    // which reflects the control listener only.
    if (const std::optional<QString> failure =
            m_files.listen(m_address, m_context.settings.filesPort))
        refuseListening(*failure);
    m_housekeeping.start();
    return controlOk;
}

void ControlServer::stop() {
    // Scores already received are stored before the connections end.
    m_scoreCommits.commit();
    m_started = false;
    m_housekeeping.stop();
    for (int index = 1; index <= m_elements.highest(); ++index)
        endElement(m_elements.at(index), false);
    m_files.stop();
    m_listener.close();
}

bool ControlServer::listenControl() {
    const quint16 port = m_context.settings.controlPort;
    const QString key = QStringLiteral("ports/control");
    if (!m_listener.listen(m_address, port)) {
        refuseListening(
            ListenFailure::text(port, key, m_listener.serverError(), m_listener.errorString()));
        return false;
    }
    // An ephemeral port stays the same when the listener has to listen again.
    m_port = m_listener.serverPort();
    ListenNotice::print(key, m_port);
    return true;
}

void ControlServer::refuseListening(const QString& text) {
    m_log.write(QStringLiteral("Winsock1_Listen"), text, QStringLiteral("0"), kNoRemark);
    m_dialogs.critical(text);
}

void ControlServer::keepListening() {
    // Also retried when the first listen failed: once the teacher frees the port, the console
    // starts listening by itself.
    if (m_started && !m_listener.isListening() &&
        m_listener.listen(m_address, m_port != 0 ? m_port : m_context.settings.controlPort))
        m_port = m_listener.serverPort();
    m_files.keepListening();
}

QList<ControlServer::ElementInfo> ControlServer::elements() const {
    QList<ElementInfo> list;
    for (int index = 1; index <= m_elements.highest(); ++index)
        list.append(element(index));
    return list;
}

ControlServer::ElementInfo ControlServer::element(int index) const {
    const ControlConnection* element = m_elements.at(index);
    if (!element)
        return {index, ElementState::Closed, QString(), 0, QString()};
    return {index, element->state(), element->peerIp(), element->peerPort(), element->tag()};
}

bool ControlServer::isConnected(const QString& ip) const {
    // Only open indices from the address are looked at, and an open connection that is no longer
    // Connected does not count.
    for (const int index : m_elements.openFrom(ip)) {
        if (m_elements.at(index)->state() == ElementState::Connected)
            return true;
    }
    return false;
}

int ControlServer::connectedCount() const {
    return m_elements.connectedCount();
}

// Every connected connection from the address gets the text; the return is how many did, 0 when
// none.
int ControlServer::sendToAddress(const QString& ip, const QString& text) {
    int sent = 0;
    for (const int index : m_elements.openFrom(ip)) {
        ControlConnection* element = m_elements.at(index);
        if (element->state() == ElementState::Connected) {
            send(element, text);
            ++sent;
        }
    }
    return sent;
}

bool ControlServer::sendToElement(int index, const QString& text) {
    ControlConnection* element = m_elements.at(index);
    if (!element || element->state() != ElementState::Connected)
        return false;
    send(element, text);
    return true;
}

QString ControlServer::pendingText(int index) const {
    const ControlConnection* element = m_elements.at(index);
    return element ? m_codec->decode(element->pendingBytes()) : QString();
}

void ControlServer::markFilesReceived(const QString& ip) {
    try {
        m_pcs.setFileSended(ip);
    } catch (const SqlError& error) {
        m_log.write(QStringLiteral("Wsk1_Error_Error"), error.text(), QStringLiteral("0"),
                    kNoRemark);
    }
    emit pcTableChanged();
}

std::optional<QString> ControlServer::registerStudent(const QStringList& fields,
                                                      const QString& ip) {
    // A login from this path needs as many fields as an EnterMode message reads; fewer are refused
    // with a text giving both counts.
    const qsizetype kLoginFields = ControlMessage::fieldsRead(ControlCommand::EnterMode);
    if (fields.size() < kLoginFields)
        return QStringLiteral("學生電腦 IP=%1 的登入資料只有 %2 個欄位，需要 %3 個")
            .arg(ip)
            .arg(fields.size())
            .arg(kLoginFields);
    try {
        m_students.registerStudent(fields);
    } catch (const SqlError& failure) {
        return failure.text();
    }
    return std::nullopt;
}

bool ControlServer::returnFilesRequested() const {
    // Without an owner the answer is false.
    return m_owner && m_owner->serverSettings().returnFilesRequested;
}

void ControlServer::resetConnections() {
    try {
        m_pcs.clear();
    } catch (const SqlError& error) {
        m_log.write(QStringLiteral("Wsk1_Error_Error"), error.text(), QStringLiteral("0"),
                    kNoRemark);
    }
    // The table was emptied just above, so the connections end without marking PCs gone; listening
    // is then checked again.
    for (int index = 1; index <= m_elements.highest(); ++index)
        endElement(m_elements.at(index), false);
    m_files.closeAll();
    keepListening();
    emit pcTableChanged();
}

void ControlServer::setPaused(bool paused) {
    m_paused = paused;
    // Resuming drains the connections that queued while paused.
    if (!paused)
        acceptPending();
}

StatusCounters ControlServer::counters() {
    StatusCounters counters;
    counters.connected = connectedCount();
    try {
        const StudentPcTable::Counts counts = m_pcs.counts();
        counters.listed = counts.rows;
        counters.handedIn = counts.handedIn;
    } catch (const SqlError& error) {
        // The counters show what is known; the next tick tries again.
        m_log.write(QStringLiteral("Wsk1_Error_Error"), error);
    }
    if (m_owner) {
        const ServerSettings settings = m_owner->serverSettings();
        counters.testRoster = settings.testRoster;
        counters.practiceRoster = settings.practiceRoster;
    }
    return counters;
}

void ControlServer::acceptPending() {
    if (m_paused) {
        // Left pending: the request is answered once the teacher resumes.
        if (m_listener.hasPendingConnections())
            emit connectionWaiting();
        return;
    }
    while (QTcpSocket* socket = m_listener.nextPendingConnection())
        accept(socket);
}

void ControlServer::accept(QTcpSocket* socket) {
    const std::optional<int> index = m_elements.admit(transfer::peerIp(socket->peerAddress()));
    // A connection refused by a cap is aborted at once and never holds an index.
    if (!index) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The element of a freed index serves again; an index past the highest gets a new one.
    ControlConnection* element = m_elements.at(*index);
    if (!element) {
        element =
            new ControlConnection(*index, m_rules, StreamLimits::of(m_context.settings), this);
        connect(element, &ControlConnection::messageReceived, this, &ControlServer::onMessage);
        connect(element, &ControlConnection::peerClosed, this, &ControlServer::onPeerClosed);
        connect(element, &ControlConnection::socketFailed, this, &ControlServer::onSocketFailed);
        connect(element, &ControlConnection::overLimit, this, &ControlServer::fail);
        m_elements.place(*index, element);
    }
    // The socket is attached before it is watched; watch marks it stuck straight away if it is
    // already not connected.
    element->attach(socket);
    m_elements.watch(*index, socket);
    // Every admitted PC first receives the connection-mode text.
    send(element, kConnectionMode);
}

void ControlServer::send(ControlConnection* element, const QString& text) {
    element->send(m_codec->encode(text));
}

void ControlServer::onMessage(ControlConnection* element, const QByteArray& message) {
    // Messages received while paused are dropped, not queued; only their connection's index is
    // reported.
    if (m_paused) {
        emit messageIgnored(element->index());
        return;
    }
    // When the bytes continue an earlier message of this connection, the joined whole is handled
    // with rest set; otherwise the message is handled on its own.
    if (const std::optional<QByteArray> whole = m_continuation.joined(element->index(), message))
        handle(element, *whole, true);
    else
        handle(element, message, false);
}

void ControlServer::handle(ControlConnection* element, const QByteArray& message, bool rest) {
    CommandOutcome outcome = m_commands.handle(element->peerIp(), m_codec->decode(message));
    // A storage failure keeps the connection and holds the message for a retry; any other failure
    // ends the connection.
    if (outcome.failure && outcome.failure->storage != SqlError::Storage::None) {
        waitForStorage(element, message, rest, *outcome.failure);
        return;
    }
    if (outcome.failure) {
        fail(element, *outcome.failure);
        return;
    }
    // The joiner is told whether this message may still grow, so headless bytes that follow can be
    // joined to it.
    m_continuation.handled(element->index(), message, outcome.mayContinue);
    if (rest) {
        // The message was answered when it was handled cut short.
        outcome.replies.clear();
    }
    if (outcome.score) {
        // The PC's next message is handled once this score is on the disk and acknowledged; the
        // other PCs are served meanwhile.
        element->hold();
        m_scoreCommits.add(element, std::move(*outcome.score),
                           rest ? QByteArray() : m_receivedReply);
    }
    if (outcome.tag)
        element->setTag(*outcome.tag);
    for (const QString& reply : outcome.replies)
        send(element, reply);
    if (outcome.pcTableChanged)
        emit pcTableChanged();
    // The end comes last, after the tag, replies and table signal of the same outcome.
    if (outcome.closeConnection)
        endElement(element, true);
}

void ControlServer::onScoresSettled(const QList<ScoreCommits::Settled>& scores) {
    bool marked = false;
    for (const ScoreCommits::Settled& score : scores) {
        // A failed store ends its connection if it still has one; otherwise the failure is logged
        // under the PC's address.
        if (score.failure) {
            if (score.element)
                fail(score.element, *score.failure);
            else
                m_log.writeFromPeer(score.ip, QStringLiteral("Wsk1_DataArrival_Err"),
                                    score.failure->reason, QString::number(score.failure->code),
                                    kNoRemark);
            continue;
        }
        if (score.element) {
            if (score.answers)
                score.element->sendReply(m_receivedReply);
            // Releasing lets the held connection hand on the messages it received meanwhile.
            score.element->release();
        }
        marked = marked || score.marksPc;
    }
    // One table signal covers a whole settled batch.
    if (marked)
        emit pcTableChanged();
}

void ControlServer::waitForStorage(ControlConnection* element, const QByteArray& message, bool rest,
                                   const ProtocolFailure& failure) {
    // Holding the connection keeps its later messages back, so they are handled after this one, in
    // order.
    element->hold();
    m_waitingMessages.append({element, message, rest});
    onStorageTrouble(failure.storage, failure.reason);
    if (!m_messageRetry.isActive())
        m_messageRetry.start(failure.storage == SqlError::Storage::Busy
                                 ? ScoreCommits::kBusyRetryMs
                                 : ScoreCommits::kTroubleRetryMs);
}

void ControlServer::retryWaitingMessages() {
    QList<WaitingMessage> waiting;
    // Swapping first means a message that fails again is appended to an empty list and waits for
    // the next round, not this loop.
    waiting.swap(m_waitingMessages);
    for (const WaitingMessage& entry : std::as_const(waiting)) {
        // What the PC sent after this message is handed on once this one is handled.
        entry.element->release();
        handle(entry.element, entry.message, entry.rest);
    }
    // Recovery is checked only when this round retried something and nothing, message or score, is
    // waiting any more.
    if (m_waitingMessages.isEmpty() && m_scoreCommits.waitingCount() == 0 && !waiting.isEmpty())
        onStorageWorks();
}

void ControlServer::onStorageTrouble(SqlError::Storage storage, const QString& detail) {
    // Only a change of storage state is logged and signalled; the same state again returns here.
    const bool news = storage != m_storage;
    m_storage = storage;
    if (!news)
        return;
    // Written once an episode; where the log cannot be written it goes to standard error.
    m_log.write(QStringLiteral("Storage_Err"), detail, QString::number(static_cast<int>(storage)),
                StorageStatus::statusText(storage));
    emit storageChanged(storage);
    // Another program's lock is usually let go within moments: the status bar says it. A full or
    // failing disk needs the teacher.
    if (storage != SqlError::Storage::Busy && !m_storageTold) {
        m_storageTold = true;
        QMetaObject::invokeMethod(
            this,
            [this, text = StorageStatus::message(storage, detail)] { m_dialogs.warning(text); },
            Qt::QueuedConnection);
    }
}

void ControlServer::onStorageWorks() {
    // Nothing is announced while any message or score still waits, nor when storage was never in
    // trouble.
    if (m_storage == SqlError::Storage::None || !m_waitingMessages.isEmpty() ||
        m_scoreCommits.waitingCount() > 0)
        return;
    m_storage = SqlError::Storage::None;
    m_storageTold = false;
    m_log.write(QStringLiteral("Storage_Err"), QStringLiteral("資料庫已恢復寫入，等候的成績已存入"),
                QStringLiteral("0"), kNoRemark);
    emit storageChanged(m_storage);
}

void ControlServer::onPeerClosed(ControlConnection* element) {
    endElement(element, true);
}

void ControlServer::onSocketFailed(ControlConnection* element, const QString& description) {
    m_log.writeFromPeer(element->peerIp(), QStringLiteral("Wsk1_Error_Error"), description,
                        QStringLiteral("0"), kNoRemark);
    endElement(element, true);
    // The listener is checked again after a socket failure.
    keepListening();
}

void ControlServer::fail(ControlConnection* element, const ProtocolFailure& failure) {
    m_log.writeFromPeer(element->peerIp(), QStringLiteral("Wsk1_DataArrival_Err"), failure.reason,
                        QString::number(failure.code), kNoRemark);
    endElement(element, true);
    keepListening();
}

void ControlServer::endElement(ControlConnection* element, bool pcGone) {
    // An element already closed returns at once, so a second end does nothing.
    if (element->state() == ElementState::Closed)
        return;
    // A score the PC sent before it went is kept. Its storing may fail and end the element.
    if (m_scoreCommits.isQueued(element)) {
        // Committing may fail the score and end this element from inside the call, hence the state
        // check after it.
        m_scoreCommits.commit();
        if (element->state() == ElementState::Closed)
            return;
    }
    // A held element not queued is dropped from ScoreCommits so no settled entry comes back for
    // it.
    if (element->isHeld())
        m_scoreCommits.forget(element);
    m_continuation.forget(element->index());
    m_waitingMessages.removeIf(
        [element](const WaitingMessage& waiting) { return waiting.element == element; });
    const QString ip = element->peerIp();
    // The index is released, and its socket unwatched, before the close, so closing does not mark
    // it stuck.
    m_elements.release(element->index());
    element->close();
    if (pcGone) {
        try {
            // disconnect returns whether the table changed, so the signal follows only a change.
            if (m_pcs.disconnect(ip, m_context.mode.testMode))
                emit pcTableChanged();
        } catch (const SqlError& error) {
            m_log.write(QStringLiteral("Wsk1_Error_Error"), error.text(), QStringLiteral("0"),
                        kNoRemark);
        }
    }
    // The element is kept for reuse, so its index is still readable after the close.
    emit elementClosed(element->index());
}

void ControlServer::housekeeping() {
    keepListening();
    // A disk that runs full gets back the room the write-ahead log holds.
    const qint64 room = DiskSpace::availableBytes(m_context.settings.dataDir);
    // A negative room means it could not be read and does not trigger; a room under kLowBytes, or
    // storage already full, does.
    if ((room >= 0 && room < DiskSpace::kLowBytes) || m_storage == SqlError::Storage::Full)
        Database::truncateLog();
    m_log.flushSuppressed();
    m_elements.flushSuppressed();
    m_filesCap.flushSuppressed();
    // stuck() returns a copy, so ending elements in the loop does not disturb it.
    for (const int index : m_elements.stuck()) {
        // A held element hands on the end of its stream once its score is answered.
        ControlConnection* element = m_elements.at(index);
        // Held elements are left until their score is answered, and only Closing or Error states
        // are ended here.
        if (!element->isHeld() &&
            (element->state() == ElementState::Closing || element->state() == ElementState::Error))
            endElement(element, true);
    }
    // The counters are rebuilt and published on every tick.
    emit countersChanged(counters());
}
