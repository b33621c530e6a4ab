#pragma once

#include <QByteArray>

#include <functional>

class QFileDevice;

// The connection a return exchange speaks on: the socket of a student PC, or a recorder in tests
// and fuzzing. Used on the exchange's thread.
class ReturnLink {
public:
    virtual ~ReturnLink() = default;

    virtual void reply(const QByteArray& bytes) = 0;
    // Ends the connection once what was replied has gone out.
    virtual void end() = 0;
    // Brings what was written to `file` to the disk, then calls `done` with whether that worked.
    // By default at once, on the caller's thread; a socket's link syncs elsewhere and calls back
    // later on the exchange's thread (never, once the connection is gone).
    virtual void syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done);
};
