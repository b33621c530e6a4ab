#pragma once

#include "server/ScoreWaiter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class ReturnLink;
class ReturnService;
class ScoreCommits;

// The score records one student PC sends on the file socket. Each is checked as on the control
// channel and handed to the control channel's score commits (through the host), so it shares the
// pass's batch, is answered only once the log sync has it on the disk, and waits unanswered while
// the database cannot store it. Bytes without a word of their own that come within the grace time
// after a record was answered are the rest of its last field, which a pause cut off: the record
// is filed again whole and not answered twice. Lives on its exchange's thread.
class ReturnScore : private ScoreWaiter {
public:
    // Told once the score on its way is settled: why it was refused, or nothing when it is on the
    // disk; `answer`: what to answer then (empty: nothing).
    using Settled =
        std::function<void(const std::optional<QString>& refusal, const QByteArray& answer)>;

    ReturnScore(ReturnService& service, ReturnLink& link, const QString& ip, Settled settled);
    ~ReturnScore();
    ReturnScore(const ReturnScore&) = delete;
    ReturnScore& operator=(const ReturnScore&) = delete;

    // Checks the record (the message's parameters) and hands it on; why it was refused, or
    // nothing. `answered`: the record is new, not an earlier one completed by its rest.
    std::optional<QString> file(const QByteArray& parameters, bool answered = true);
    // The last record with `rest` at its end, when `rest` may be what a pause cut off.
    std::optional<QByteArray> completedBy(const QByteArray& rest) const;
    // A message of its own came: what follows continues no record.
    void endRecord() { m_last.clear(); }
    // A score is on its way to the disk (its connection may have ended meanwhile).
    bool isOnItsWay() const { return m_onItsWay; }

private:
    std::shared_ptr<SyncedReply> replyOnSync(const QByteArray& reply) override;
    void discardReply() override;
    void scoreSettled(const std::optional<ProtocolFailure>& failure) override;

    ReturnService& m_service;
    ReturnLink& m_link;
    const QString m_ip;
    Settled m_settled;
    // The last record filed, and since when the exchange has taken bytes again after it.
    QByteArray m_last;
    QElapsedTimer m_since;
    // The commits the score on its way was given to; they may go before this does.
    QPointer<ScoreCommits> m_commits;
    QByteArray m_answer;
    bool m_onItsWay = false;
};
