#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>

// A score's acknowledgement, written to the PC's socket by the log-sync thread the moment the
// sync has brought the score to the disk, instead of a pass of the event loop later (a pass that
// may be drawing a grid). The reply writes to a duplicate of the socket's descriptor, so that the
// number it writes to is never a connection the event loop closed and accepted anew meanwhile.
//
// The event loop keeps the socket: a reply the sync thread could not write whole is finished by
// it; a reply is withdrawn when its connection ends, when its sync failed, or when other bytes to
// the same socket had to wait in the socket's buffer (the reply must not overtake them).
class SyncedReply {
public:
    // A reply for the connected socket `descriptor`; null when its descriptor cannot be shared
    // (the event loop then replies as usual).
    static std::shared_ptr<SyncedReply> prepare(int descriptor, QByteArray bytes);
    ~SyncedReply();
    SyncedReply(const SyncedReply&) = delete;
    SyncedReply& operator=(const SyncedReply&) = delete;

    // Sync thread, once the sync that covers the score ended: writes what the system takes now
    // when the score is on the disk, nothing otherwise; in any case the reply is done with its
    // descriptor.
    void settle(bool onDisk);
    // Event loop: no more writing from the sync thread; returns what is left to send, in order
    // (all of the reply, its rest, or nothing).
    QByteArray withdraw();
    // Event loop: runs `write`, which sends other bytes to the same socket and says whether some
    // of them wait in the socket's buffer, so that it cannot interleave with the reply. The rest
    // of a reply written in part goes first (`write` is then given it before its own bytes).
    void sendAlongside(const std::function<bool(const QByteArray& replyRest)>& write);

private:
    SyncedReply(int descriptor, QByteArray bytes);
    void closeDescriptor();

    std::mutex m_mutex;
    int m_descriptor;
    const QByteArray m_bytes;
    qsizetype m_written = 0;
    // The sync thread writes no more: it wrote, the sync failed, or the event loop took over.
    bool m_done = false;
};
