#pragma once

#include "records/ScoreFiling.h"
#include "store/LogSync.h"
#include "wire/ProtocolFailure.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class ControlConnection;
class ScoreWaiter;

// The way from a checked score to its acknowledgement, without the event loop waiting for the
// disk, for the scores of both sockets: the control connections' and the file socket's (each a
// ScoreWaiter). Scores handled in the same pass of the event loop are written in one transaction,
// committed without a disk sync; the write-ahead log is then synced on its own thread (LogSync),
// and every commit made while one sync runs shares the next. A score is settled when its commit
// failed, or when the sync that covers its commit ended on the disk.
// The sync thread writes the acknowledgement of a score on the disk itself (SyncedReply): the
// event loop may be busy drawing when the sync ends.
//
// A score the database cannot store for a reason of its own (a full disk, another program holding
// the database, a failing write or sync) is not the PC's fault: it waits, unanswered, and is
// written again until it is on the disk; `storageTrouble` and `storageWorks` tell when that
// begins and ends.
// Lives on the thread of the server that owns it, like the connections it names.
class ScoreCommits : public QObject {
    Q_OBJECT
public:
    // A score of a control connection, settled.
    struct Settled {
        // Null when the connection ended before its score was settled: nobody is answered.
        ControlConnection* element;
        QString ip;
        // Unset: the score is on the disk and is acknowledged.
        std::optional<ProtocolFailure> failure;
        bool marksPc;
        // Whether its acknowledgement is due (the rest of a record already answered is not).
        bool answers;
    };

    // How soon a score that waits for the database is written again.
    static constexpr int kBusyRetryMs = 100;
    static constexpr int kTroubleRetryMs = 1000;

    ScoreCommits(ScoreFiling& filing, QObject* parent = nullptr);
    // Writes what is queued and waits for the sync in flight; what it settles is not told.
    ~ScoreCommits() override;

    // Queues a checked score of the connection, and the reply that acknowledges it (empty: none);
    // it is written at the end of this pass of the event loop.
    void add(ControlConnection* element, ScoreFiling::Record record, const QByteArray& reply);
    // The same for a connection of another socket; `waiter` is told instead of `settled`.
    void add(ScoreWaiter& waiter, ScoreFiling::Record record, const QByteArray& reply);
    // Writes the queued scores now, in one transaction.
    void commit();
    // Whether a score of the connection is queued, not yet written.
    bool isQueued(const ControlConnection* element) const;
    // The connection ends: its score is still written and synced, but not answered.
    void forget(const ControlConnection* element);
    // The waiter goes: its score is still written and synced, and nobody is told.
    void forget(const ScoreWaiter* waiter);
    // Scores waiting for the database to store them.
    qsizetype waitingCount() const { return m_waiting.size(); }

signals:
    // Scores of control connections settled together, in the order they were added.
    void settled(const QList<ScoreCommits::Settled>& scores);
    // The database could not store scores for a reason of its own; they wait.
    void storageTrouble(SqlError::Storage storage, const QString& detail);
    // Scores reach the disk again after trouble.
    void storageWorks();

private:
    struct Pending {
        // Exactly one of the two names who waits, until it is forgotten.
        ControlConnection* element;
        ScoreWaiter* waiter;
        // Came on a control connection: settled through `settled`.
        bool control;
        QString ip;
        bool marksPc;
        QByteArray reply;
        ScoreFiling::Record record;
    };
    struct Synced {
        quint64 request;
        QList<Pending> scores;
    };
    void queue(Pending pending);
    // Tells who waits for each score: `settled` for the control connections, each waiter itself.
    void tell(const QList<Pending>& scores, const QList<std::optional<ProtocolFailure>>& results);
    void onSynced(quint64 upTo, const QString& error);
    void wait(QList<Pending> scores, SqlError::Storage storage, const QString& detail);
    void retry();

    ScoreFiling& m_filing;
    QList<Pending> m_queued;
    bool m_commitScheduled = false;
    // Written, waiting for their log sync, oldest first.
    QList<Synced> m_unsynced;
    // Not stored for a reason of the database's own; written again when m_retry fires.
    QList<Pending> m_waiting;
    QTimer m_retry;
    bool m_inTrouble = false;
    LogSync m_sync;
};
