/*
 * Keeps, per connection number, the last message that may still grow, with a timer started when it
 * was handled. joined glues a headless follow-up onto it within the grace time, and handled or
 * forget replace or drop it.
 */
#include "wire/MessageContinuation.h"

MessageContinuation::MessageContinuation(int graceMs) : m_graceMs(graceMs) {}

void MessageContinuation::handled(int connection, const QByteArray& message, bool mayContinue) {
    if (!mayContinue || message.size() > kLongestKept) {
        m_last.remove(connection);
        return;
    }
    Last& last = m_last[connection];
    last.message = message;
    last.since.start();
}

std::optional<QByteArray> MessageContinuation::joined(int connection,
                                                      const QByteArray& message) const {
    if (message.startsWith('['))
        return std::nullopt;
    const auto last = m_last.constFind(connection);
    if (last == m_last.constEnd() || last->since.hasExpired(m_graceMs))
        return std::nullopt;
    return last->message + message;
}

void MessageContinuation::forget(int connection) {
    m_last.remove(connection);
}
