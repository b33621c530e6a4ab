#pragma once

#include "wire/ProtocolFailure.h"

#include <QByteArray>

#include <memory>
#include <optional>

class SyncedReply;

// A connection other than a control connection that hands a score to ScoreCommits (the file
// socket's return exchange) and waits, handling nothing else, until it is settled. Lives on the
// thread of the ScoreCommits it hands scores to; it tells the commits when it goes first
// (ScoreCommits::forget).
class ScoreWaiter {
public:
    // The acknowledgement, for the log-sync thread to write the moment the score is on the disk;
    // null when the waiter sends it itself once told (nothing connected, or bytes wait before
    // it).
    virtual std::shared_ptr<SyncedReply> replyOnSync(const QByteArray& reply) = 0;
    // The score waits for the database after all: a reply left to the log-sync thread must not
    // go out; the waiter is told again once the score is stored.
    virtual void discardReply() = 0;
    // The score is on the disk (`failure` unset) or was refused.
    virtual void scoreSettled(const std::optional<ProtocolFailure>& failure) = 0;

protected:
    ~ScoreWaiter() = default;
};
