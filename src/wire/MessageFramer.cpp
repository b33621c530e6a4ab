/*
 * Buffers one connection's bytes and cuts messages at each known "[keyword]". m_start marks what
 * was handed on and m_scanFrom where the next scan resumes, so only a short tail is scanned twice.
 * Handed-on bytes stay in the buffer until dropHandedOn removes them in bulk.
 */
#include "wire/MessageFramer.h"

#include <algorithm>
#include <cstring>

namespace {
// Handed-on bytes are dropped once they are this many and at least half the buffer.
constexpr qsizetype kDropAt = 64 * 1024;

// Only ASCII capitals are changed; every other byte, including those of multi-byte characters, is
// compared as it is.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

MessageFramer::MessageFramer(MessageRules rules) : m_rules(std::move(rules)) {
    for (const QByteArray& keyword : std::as_const(m_rules.keywords))
        m_longestKeyword = std::max(m_longestKeyword, keyword.size());
}

void MessageFramer::append(QByteArrayView bytes) {
    m_buffer.append(bytes);
}

bool MessageFramer::keywordStartsAt(qsizetype bracket) const {
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    for (const QByteArray& keyword : m_rules.keywords) {
        const qsizetype close = bracket + 1 + keyword.size();
        // The closing bracket must already be buffered and is checked first: a keyword whose ']'
        // has not arrived is not a start yet.
        if (close >= size || data[close] != ']')
            continue;
        bool equal = true;
        for (qsizetype i = 0; i < keyword.size() && equal; ++i)
            equal = lower(data[bracket + 1 + i]) == keyword[i];
        if (equal)
            return true;
    }
    return false;
}

std::optional<QByteArray> MessageFramer::takeMessage() {
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    // Starting at m_start + 1 keeps the current message's own '[' from cutting it into an empty
    // message.
    for (qsizetype at = std::max(m_scanFrom, m_start + 1); at < size;) {
        const void* found = std::memchr(data + at, '[', static_cast<size_t>(size - at));
        if (!found)
            break;
        const qsizetype bracket = static_cast<const char*>(found) - data;
        if (keywordStartsAt(bracket)) {
            QByteArray message = m_buffer.mid(m_start, bracket - m_start);
            m_start = bracket;
            m_scanFrom = bracket + 1;
            dropHandedOn();
            return message;
        }
        at = bracket + 1;
    }
    // A '[' near the end may still become a keyword when more bytes arrive: scan it again.
    m_scanFrom = std::max(m_start + 1, size - m_longestKeyword - 1);
    return std::nullopt;
}

bool MessageFramer::isPartialHead() const {
    const qsizetype size = pendingSize();
    if (size == 0 || m_buffer.at(m_start) != '[')
        return false;
    const char* tail = m_buffer.constData() + m_start;
    for (const QByteArray& keyword : m_rules.keywords) {
        // The head is "[" keyword "] ".
        const qsizetype headSize = keyword.size() + 3;
        // A tail as long as the whole head has passed it, so only shorter tails can be prefixes.
        if (size >= headSize)
            continue;
        bool prefix = true;
        for (qsizetype i = 1; i < size && prefix; ++i) {
            const char expected =
                i <= keyword.size() ? keyword[i - 1] : (i == keyword.size() + 1 ? ']' : ' ');
            prefix = lower(tail[i]) == expected;
        }
        if (prefix)
            return true;
    }
    return false;
}

bool MessageFramer::tailWaits() const {
    if (pendingSize() == 0)
        return false;
    return isPartialHead() || (m_rules.waitsForMore && m_rules.waitsForMore(buffered()));
}

QByteArray MessageFramer::takeRest() {
    QByteArray rest = buffered();
    clear();
    return rest;
}

void MessageFramer::clear() {
    m_buffer.clear();
    m_start = 0;
    m_scanFrom = 1;
}

void MessageFramer::dropHandedOn() {
    // For example, 70 KiB handed on of a 100 KiB buffer is dropped, while 70 of 150 is kept for a
    // later pass.
    if (m_start < kDropAt || m_start * 2 < m_buffer.size())
        return;
    m_buffer.remove(0, m_start);
    m_scanFrom -= m_start;
    m_start = 0;
}
