#pragma once

#include <QByteArray>

// The connection a return exchange speaks on: the socket of a student PC, or a recorder in tests
// and fuzzing.
class ReturnLink {
public:
    virtual ~ReturnLink() = default;

    virtual void reply(const QByteArray& bytes) = 0;
    // Ends the connection once what was replied has gone out.
    virtual void end() = 0;
};
