#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Cuts the byte stream of one connection into messages. Messages carry no terminator: a message
// ends where the next one begins, i.e. at the bytes '[' + a known keyword + ']' (letter case
// ignored). The scan works on bytes and only matches whole keywords, so a double-byte character
// whose second byte happens to be '[' never splits a message. The last message of the buffer is
// complete only when the caller says so (quiet for the settle time, or end of stream).
class MessageFramer {
public:
    // `keywords`: ASCII keywords without brackets.
    explicit MessageFramer(QList<QByteArray> keywords);

    void append(const QByteArray& bytes);
    // The next message that is followed by the start of another one; nullopt when none is.
    std::optional<QByteArray> takeMessage();
    // Everything still buffered, as one message; empty when nothing is buffered.
    QByteArray takeRest();
    qsizetype pendingSize() const { return m_buffer.size(); }
    const QByteArray& buffered() const { return m_buffer; }
    void clear();

private:
    bool keywordStartsAt(qsizetype bracket) const;

    QList<QByteArray> m_keywords; // lower case
    qsizetype m_longestKeyword = 0;
    QByteArray m_buffer;
    // Positions before this one hold no message start (the buffer's first byte never counts).
    qsizetype m_scanFrom = 1;
};
