/*
 * Moves checked scores to their acknowledgement in batches. add queues a score with its reply and
 * schedules one queued commit per event-loop pass. commit files the batch through storeInPassBatch
 * and reports failed records at once. The written records are registered with LogSync together
 * with the replies it should settle. onSynced settles, from the front, every written group whose
 * request number is at most the synced one. forget nulls a gone connection in written groups so
 * nobody is answered.
 */
#include "ScoreCommits.h"

#include "ControlConnection.h"

#include <memory>
#include <vector>

ScoreCommits::ScoreCommits(ScoreFiling& filing, QObject* parent)
    : QObject(parent), m_filing(filing) {
    connect(&m_sync, &LogSync::synced, this, &ScoreCommits::onSynced);
}

ScoreCommits::~ScoreCommits() {
    // The blocker silences this object's signals, so the final commit emits no settled while the
    // object is being destroyed.
    const QSignalBlocker quiet(this);
    commit();
}

void ScoreCommits::add(ControlConnection* element, ScoreFiling::Record record,
                       const QByteArray& reply) {
    // The peer IP is copied now so it is still known after the connection ends.
    m_queued.append({element, element->peerIp(), record.marksPc(), reply});
    m_queuedRecords.append(std::move(record));
    // The flag makes every add in one pass share a single queued commit; commit clears it first.
    if (!m_commitScheduled) {
        m_commitScheduled = true;
        QMetaObject::invokeMethod(this, &ScoreCommits::commit, Qt::QueuedConnection);
    }
}

bool ScoreCommits::isQueued(const ControlConnection* element) const {
    for (const Pending& pending : m_queued) {
        if (pending.element == element)
            return true;
    }
    return false;
}

void ScoreCommits::forget(const ControlConnection* element) {
    // Only groups already written are scanned; entries still in m_queued keep their pointer.
    for (Synced& synced : m_unsynced) {
        for (Pending& pending : synced.scores) {
            if (pending.element == element)
                pending.element = nullptr;
        }
    }
}

void ScoreCommits::commit() {
    m_commitScheduled = false;
    if (m_queued.isEmpty())
        return;
    QList<Pending> batch;
    // Swapping empties the member queues, so the batch is taken whole and later adds start a new
    // one.
    batch.swap(m_queued);
    QList<ScoreFiling::Record> records;
    records.swap(m_queuedRecords);
    // The commit only reaches the log file; the log sync below brings it to the disk before any
    // of these scores is acknowledged.
    const QList<std::optional<ProtocolFailure>> results = m_filing.storeInPassBatch(records);
    QList<Settled> failed;
    Synced written;
    std::vector<std::shared_ptr<SyncedReply>> replies;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        // results runs parallel to batch: entry i holds the outcome of record i, unset when it was
        // stored.
        if (results[i]) {
            failed.append({batch[i].element, batch[i].ip, results[i], batch[i].marksPc});
            continue;
        }
        written.scores.append(batch[i]);
        // When replyOnSync returns null, the score is still synced but the sync thread writes no
        // reply for it.
        if (std::shared_ptr<SyncedReply> reply = batch[i].element->replyOnSync(batch[i].reply))
            replies.push_back(std::move(reply));
    }
    if (!written.scores.isEmpty()) {
        LogSync::WhenServed answer;
        if (!replies.empty()) {
            answer = [replies = std::move(replies)](bool onDisk) {
                for (const std::shared_ptr<SyncedReply>& reply : replies)
                    reply->settle(onDisk);
            };
        }
        // The request number is kept with the group; onSynced compares it with the number it
        // reports as synced.
        written.request = m_sync.request(std::move(answer));
        m_unsynced.append(std::move(written));
    }
    if (!failed.isEmpty())
        emit settled(failed);
}

void ScoreCommits::onSynced(quint64 upTo, const QString& error) {
    std::optional<ProtocolFailure> failure;
    // A non-empty error gives every score the sync covered a StatementFailed failure carrying that
    // text.
    if (!error.isEmpty())
        failure = ProtocolFailure{ProtocolFailure::StatementFailed, error};
    QList<Settled> scores;
    // With groups for requests 3, 4 and 5 and upTo 4, groups 3 and 4 settle in one signal and 5
    // keeps waiting.
    while (!m_unsynced.isEmpty() && m_unsynced.first().request <= upTo) {
        for (const Pending& pending : m_unsynced.takeFirst().scores)
            scores.append({pending.element, pending.ip, failure, pending.marksPc});
    }
    if (!scores.isEmpty())
        emit settled(scores);
}
