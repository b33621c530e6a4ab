#pragma once

#include "wire/MessageRules.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Cuts the byte stream of one connection into messages. Messages carry no terminator: a message
// ends where the next one begins, i.e. at the bytes '[' + a known keyword + ']' (letter case
// ignored). The scan works on bytes and only matches whole keywords, so a double-byte character
// whose second byte happens to be '[' never splits a message. The last message of the buffer is
// complete only when the caller says so (quiet for the settle time, or end of stream); `tailWaits`
// tells whether it cannot be whole yet. Linear in the bytes received: the scan keeps its
// position, and bytes handed on are dropped in bulk, not one message at a time.
class MessageFramer {
public:
    explicit MessageFramer(MessageRules rules);

    // The bytes are copied: the buffer never takes over the caller's block, which may be far
    // larger than what it holds (one per connection of a full hall adds up).
    void append(QByteArrayView bytes);
    // The next message that is followed by the start of another one; nullopt when none is.
    std::optional<QByteArray> takeMessage();
    // Whether the buffered tail cannot be a whole message yet: a strict prefix of a "[Keyword] "
    // head, or a tail the rules' own test says waits for more.
    bool tailWaits() const;
    // Everything still buffered, as one message; empty when nothing is buffered.
    QByteArray takeRest();
    qsizetype pendingSize() const { return m_buffer.size() - m_start; }
    QByteArray buffered() const { return m_buffer.mid(m_start); }
    void clear();

private:
    bool keywordStartsAt(qsizetype bracket) const;
    bool isPartialHead() const;
    void dropHandedOn();

    MessageRules m_rules; // keywords in lower case
    qsizetype m_longestKeyword = 0;
    QByteArray m_buffer;
    // Bytes before this one were handed on.
    qsizetype m_start = 0;
    // Positions before this one hold no message start (a message's first byte never counts).
    qsizetype m_scanFrom = 1;
};
