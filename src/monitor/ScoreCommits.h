#pragma once

#include "ProtocolFailure.h"
#include "ScoreFiling.h"
#include "store/LogSync.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ControlConnection;

// The way from a checked score to its acknowledgement, without the event loop waiting for the
// disk. Scores handled in the same pass of the event loop are written in one transaction,
// committed without a disk sync; the write-ahead log is then synced on its own thread (LogSync),
// and every commit made while one sync runs shares the next. A score is settled when its commit
// failed, or when the sync that covers its commit ended: on the disk, or not (its failure path).
// The sync thread writes the acknowledgement of a score on the disk itself (SyncedReply): the
// event loop may be busy drawing when the sync ends.
class ScoreCommits : public QObject {
    Q_OBJECT
public:
    struct Settled {
        // Null when the connection ended before its score was settled: nobody is answered.
        ControlConnection* element;
        QString ip;
        // Unset: the score is on the disk and is acknowledged.
        std::optional<ProtocolFailure> failure;
        bool marksPc;
    };

    ScoreCommits(ScoreFiling& filing, QObject* parent = nullptr);
    // Writes what is queued and waits for the sync in flight; what it settles is not told.
    ~ScoreCommits() override;

    // Queues a checked score of the connection, and the reply that acknowledges it; it is written
    // at the end of this pass of the event loop.
    void add(ControlConnection* element, ScoreFiling::Record record, const QByteArray& reply);
    // Writes the queued scores now, in one transaction.
    void commit();
    // Whether a score of the connection is queued, not yet written.
    bool isQueued(const ControlConnection* element) const;
    // The connection ends: its score is still written and synced, but not answered.
    void forget(const ControlConnection* element);

signals:
    // Scores settled together, in the order they were added.
    void settled(const QList<ScoreCommits::Settled>& scores);

private:
    struct Pending {
        ControlConnection* element;
        QString ip;
        bool marksPc;
        QByteArray reply;
    };
    struct Synced {
        quint64 request;
        QList<Pending> scores;
    };
    void onSynced(quint64 upTo, const QString& error);

    ScoreFiling& m_filing;
    QList<Pending> m_queued;
    QList<ScoreFiling::Record> m_queuedRecords;
    bool m_commitScheduled = false;
    // Written, waiting for their log sync, oldest first.
    QList<Synced> m_unsynced;
    LogSync m_sync;
};
