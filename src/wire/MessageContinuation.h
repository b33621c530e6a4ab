#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>

#include <optional>

// The rest of a message that a pause cut in its last field. Messages carry no terminator, so a
// message whose fields are all there is taken as whole once the stream is quiet, even when the
// pause fell inside its last field; the bytes after the pause then arrive without a head of
// their own. Such bytes, arriving within the grace time after the message, are its rest: the
// message is handled again whole (its answers are not sent twice).
// Owned by its server's thread, like the connections it keeps track of.
class MessageContinuation {
public:
    // `graceMs`: how long after a message its rest may still come.
    explicit MessageContinuation(int graceMs);

    // Connection `connection` handed on `message`, which was acted on; `mayContinue`: its last
    // field may still grow (a message with parameters). Anything else ends the connection's last
    // message.
    void handled(int connection, const QByteArray& message, bool mayContinue);
    // `message` joined to the connection's last message, when `message` has no head and comes
    // within the grace time after it; nullopt otherwise.
    std::optional<QByteArray> joined(int connection, const QByteArray& message) const;
    // The connection ended or starts over with a new peer.
    void forget(int connection);
    void forgetAll() { m_last.clear(); }

    // The longest message kept for its rest, in bytes: a hundred times a real score record.
    static constexpr qsizetype kLongestKept = 32 * 1024;

private:
    struct Last {
        QByteArray message;
        QElapsedTimer since;
    };

    const int m_graceMs;
    QHash<int, Last> m_last;
};
