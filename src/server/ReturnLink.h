#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class QFileDevice;
class SyncedReply;

// The connection a return exchange speaks on: the socket of a student PC, or a recorder in tests
// and fuzzing. Used on the exchange's thread.
class ReturnLink {
public:
    virtual ~ReturnLink() = default;

    virtual void reply(const QByteArray& bytes) = 0;
    // Ends the connection once what was replied has gone out. Called again after the connection
    // ended when a score that was on its way to the disk meanwhile has been settled.
    virtual void end() = 0;
    // Brings what was written to `file` to the disk, then calls `done` with whether that worked.
    // By default at once, on the caller's thread; a socket's link syncs elsewhere and calls back
    // later on the exchange's thread (never, once the connection is gone).
    virtual void syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done);

    // A score's acknowledgement, for the log-sync thread to write the moment the score is on the
    // disk; null (by default) when the exchange sends it once told.
    virtual std::shared_ptr<SyncedReply> replyOnSync(const QByteArray& bytes);
    // Sends the score's acknowledgement, or what the log-sync thread left of it.
    virtual void sendReply(const QByteArray& bytes);
    // The score was not stored after all: a reply left to the log-sync thread is dropped unsent.
    virtual void discardReply() {}
    // The exchange handles bytes again after waiting for the disk: a tail it still holds is
    // measured for quiet from now.
    virtual void resumed() {}
};
