/*
 * Batches the checked scores added during one pass of the event loop into a single
 * storeInPassBatch call, then asks LogSync for a sync that covers that commit, and answers a score
 * only after onSynced reports the log on the disk. A score moves through several lists: m_queued
 * (added, not written), m_unsynced (written, tagged with its sync request, oldest first) and
 * m_waiting (hit storage trouble, rewritten when m_retry fires), and leaves through tell. A failed
 * sync or a storage error puts scores back into m_waiting and withdraws any reply that was handed
 * to the sync thread. Control-connection results go out together through settled, and each waiter
 * is told through scoreSettled.
 */
#include "server/ScoreCommits.h"

#include "server/ScoreWaiter.h"
#include "wire/ControlConnection.h"

#include <memory>
#include <vector>

ScoreCommits::ScoreCommits(ScoreFiling& filing, QObject* parent)
    : QObject(parent), m_filing(filing) {
    connect(&m_sync, &LogSync::synced, this, &ScoreCommits::onSynced);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ScoreCommits::retry);
}

ScoreCommits::~ScoreCommits() {
    // The blocker stops settled, storageTrouble and storageWorks from being emitted while the
    // object is destroyed, and tell checks signalsBlocked so no waiter is called either. Waiting
    // scores go ahead of the newer queued ones, keeping the order in which they were first added.
    const QSignalBlocker quiet(this);
    // One last try for the scores that waited: the console is ending.
    m_queued = m_waiting + m_queued;
    m_waiting.clear();
    commit();
}

void ScoreCommits::add(ControlConnection* element, ScoreFiling::Record record,
                       const QByteArray& reply) {
    const bool marksPc = record.marksPc();
    // The ip is captured now because forget may null the element before the score is settled, and
    // Settled still reports the address.
    queue({element, nullptr, true, element->peerIp(), marksPc, reply, std::move(record)});
}

void ScoreCommits::add(ScoreWaiter& waiter, ScoreFiling::Record record, const QByteArray& reply) {
    const bool marksPc = record.marksPc();
    // With control false and no ip, the result reaches only waiter->scoreSettled; settled never
    // names it.
    queue({nullptr, &waiter, false, QString(), marksPc, reply, std::move(record)});
}

void ScoreCommits::queue(Pending pending) {
    m_queued.append(std::move(pending));
    // Only the first add in a pass schedules commit. Later adds in the same pass join m_queued and
    // go into the same transaction, until commit resets the flag.
    if (!m_commitScheduled) {
        m_commitScheduled = true;
        QMetaObject::invokeMethod(this, &ScoreCommits::commit, Qt::QueuedConnection);
    }
}

// Only m_queued is searched, so a score that is already written, unsynced or waiting on storage
// counts as not queued.
bool ScoreCommits::isQueued(const ControlConnection* element) const {
    for (const Pending& pending : m_queued) {
        if (pending.element == element)
            return true;
    }
    return false;
}

void ScoreCommits::forget(const ControlConnection* element) {
    // Nulling the pointer keeps the score in its list, so it is still written and synced. tell
    // then reports it with a null element and answers nobody. Entries in m_queued keep their
    // pointer here.
    const auto unanswered = [element](QList<Pending>& scores) {
        for (Pending& pending : scores) {
            if (pending.element == element)
                pending.element = nullptr;
        }
    };
    for (Synced& synced : m_unsynced)
        unanswered(synced.scores);
    unanswered(m_waiting);
}

void ScoreCommits::forget(const ScoreWaiter* waiter) {
    const auto untold = [waiter](QList<Pending>& scores) {
        for (Pending& pending : scores) {
            if (pending.waiter == waiter)
                pending.waiter = nullptr;
        }
    };
    // Unlike a control connection's, a waiter's score may still be queued when it goes.
    untold(m_queued);
    for (Synced& synced : m_unsynced)
        untold(synced.scores);
    untold(m_waiting);
}

void ScoreCommits::commit() {
    // The flag is cleared first, so any score added from here on schedules another commit instead
    // of being lost.
    m_commitScheduled = false;
    if (m_queued.isEmpty())
        return;
    QList<Pending> batch;
    // The swap empties m_queued, so scores added while this batch is handled go into the next
    // batch. results[i] answers batch[i] by index.
    batch.swap(m_queued);
    QList<ScoreFiling::Record> records;
    records.reserve(batch.size());
    for (const Pending& pending : std::as_const(batch))
        records.append(pending.record);
    // The commit only reaches the log file; the log sync below brings it to the disk before any
    // of these scores is acknowledged.
    const QList<std::optional<ProtocolFailure>> results = m_filing.storeInPassBatch(records);
    QList<Pending> failed;
    QList<std::optional<ProtocolFailure>> failures;
    QList<Pending> waiting;
    std::optional<ProtocolFailure> trouble;
    Synced written;
    std::vector<std::shared_ptr<SyncedReply>> replies;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        Pending& pending = batch[i];
        // A result with a storage kind is the database's own trouble, and the score waits to be
        // rewritten. A result without one is a refusal of the score, told at once. No result means
        // written. Only the last trouble's kind and reason reach storageTrouble.
        if (results[i] && results[i]->storage != SqlError::Storage::None) {
            trouble = results[i];
            waiting.append(std::move(pending));
            continue;
        }
        if (results[i]) {
            failed.append(std::move(pending));
            failures.append(results[i]);
            continue;
        }
        // When replyOnSync returns null (ReturnSession does so while bytes are still unsent), the
        // reply stays in pending.reply, and the connection sends it once it is told.
        if (!pending.reply.isEmpty()) {
            std::shared_ptr<SyncedReply> reply;
            if (pending.element)
                reply = pending.element->replyOnSync(pending.reply);
            else if (pending.waiter)
                reply = pending.waiter->replyOnSync(pending.reply);
            if (reply)
                replies.push_back(std::move(reply));
        }
        written.scores.append(std::move(pending));
    }
    if (!written.scores.isEmpty()) {
        // With no sync-thread replies, answer stays empty, but the request still gets a number
        // that onSynced compares with upTo.
        LogSync::WhenServed answer;
        if (!replies.empty()) {
            answer = [replies = std::move(replies)](bool onDisk) {
                for (const std::shared_ptr<SyncedReply>& reply : replies)
                    reply->settle(onDisk);
            };
        }
        // onSynced takes entries from the front while request <= upTo, so it expects m_unsynced in
        // the order the requests were made.
        written.request = m_sync.request(std::move(answer));
        m_unsynced.append(std::move(written));
    }
    // wait runs before tell, so storageTrouble is emitted before refused scores are told.
    if (trouble)
        wait(std::move(waiting), trouble->storage, trouble->reason);
    if (!failed.isEmpty())
        tell(failed, failures);
}

void ScoreCommits::tell(const QList<Pending>& scores,
                        const QList<std::optional<ProtocolFailure>>& results) {
    QList<Settled> control;
    QList<std::pair<ScoreWaiter*, std::optional<ProtocolFailure>>> waiters;
    for (qsizetype i = 0; i < scores.size(); ++i) {
        const Pending& pending = scores[i];
        // A forgotten control score keeps control true and is still reported, with a null element.
        // A forgotten waiter score has neither pointer and is skipped.
        if (pending.control)
            control.append({pending.element, pending.ip, results[i], pending.marksPc,
                            !pending.reply.isEmpty()});
        else if (pending.waiter)
            waiters.append({pending.waiter, results[i]});
    }
    if (!control.isEmpty())
        emit settled(control);
    // Like `settled`, nobody is told while the commits are blocked (the console is ending).
    if (signalsBlocked())
        return;
    for (const auto& [waiter, failure] : std::as_const(waiters))
        waiter->scoreSettled(failure);
}

void ScoreCommits::onSynced(quint64 upTo, const QString& error) {
    QList<Pending> covered;
    // Example: with requests 3, 4 and 5 unsynced and upTo 4, the first two entries are settled and
    // 5 waits for a later sync.
    while (!m_unsynced.isEmpty() && m_unsynced.first().request <= upTo)
        covered.append(m_unsynced.takeFirst().scores);
    if (covered.isEmpty())
        return;
    if (!error.isEmpty()) {
        // Not known to be on the disk: written again, so that the next sync covers them.
        wait(std::move(covered), SqlError::Storage::Io, error);
        return;
    }
    // storageWorks is emitted only once nothing waits any more. A good sync while m_waiting still
    // holds scores leaves m_inTrouble set.
    if (m_inTrouble && m_waiting.isEmpty()) {
        m_inTrouble = false;
        emit storageWorks();
    }
    // covered.size() unset optionals tell every covered score that it is on the disk.
    tell(covered, QList<std::optional<ProtocolFailure>>(covered.size()));
}

void ScoreCommits::wait(QList<Pending> scores, SqlError::Storage storage, const QString& detail) {
    // A reply left for the sync thread of a failed sync was not written; it must not go out with
    // the connection's next message either. The score is answered once it is stored after all.
    for (const Pending& pending : std::as_const(scores)) {
        if (pending.element)
            pending.element->discardReply();
        else if (pending.waiter)
            pending.waiter->discardReply();
    }
    m_waiting.append(std::move(scores));
    m_inTrouble = true;
    // Emitted on every call, including calls during an episode that is already in trouble.
    emit storageTrouble(storage, detail);
    // A running timer is not restarted, so a Busy wait that comes after a trouble wait keeps the
    // 1000 ms delay rather than 100 ms.
    if (!m_retry.isActive())
        m_retry.start(storage == SqlError::Storage::Busy ? kBusyRetryMs : kTroubleRetryMs);
}

void ScoreCommits::retry() {
    if (m_waiting.isEmpty())
        return;
    // retry commits directly. A commit scheduled meanwhile then finds m_queued empty and returns.
    m_queued = m_waiting + m_queued;
    m_waiting.clear();
    commit();
}
