/*
 * Buffers one connection's bytes and splits them wherever '[' + keyword + ']' begins, comparing
 * case-insensitively against keywords lowered once at construction. takeMessage scans with memchr
 * from m_scanFrom. On a match it returns and removes the bytes before the bracket, so the buffer
 * then starts with that keyword. m_scanFrom is set to 1 so the same keyword never matches again.
 * takeRest and clear empty the buffer and reset the scan.
 */
#include "MessageFramer.h"

#include <algorithm>
#include <cstring>

namespace {
char lower(char c) {
    // Only ASCII A–Z change, so bytes of double-byte characters compare exactly as sent.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

MessageFramer::MessageFramer(QList<QByteArray> keywords) {
    for (const QByteArray& keyword : keywords) {
        m_keywords.append(keyword.toLower());
        m_longestKeyword = std::max(m_longestKeyword, keyword.size());
    }
}

void MessageFramer::append(const QByteArray& bytes) {
    m_buffer.append(bytes);
}

bool MessageFramer::keywordStartsAt(qsizetype bracket) const {
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    for (const QByteArray& keyword : m_keywords) {
        const qsizetype close = bracket + 1 + keyword.size();
        // A ']' not yet received fails `close >= size`; for keyword "abc" at bracket 5, close is
        // 9, so a 9-byte buffer skips it until more bytes come.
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
    for (qsizetype at = m_scanFrom; at < size;) {
        const void* found = std::memchr(data + at, '[', static_cast<size_t>(size - at));
        if (!found)
            break;
        const qsizetype bracket = static_cast<const char*>(found) - data;
        if (keywordStartsAt(bracket)) {
            QByteArray message = m_buffer.left(bracket);
            m_buffer.remove(0, bracket);
            m_scanFrom = 1;
            return message;
        }
        at = bracket + 1;
    }
    // A '[' near the end may still become a keyword when more bytes arrive: scan it again.
    m_scanFrom = std::max<qsizetype>(1, size - m_longestKeyword - 1);
    return std::nullopt;
}

QByteArray MessageFramer::takeRest() {
    QByteArray rest;
    rest.swap(m_buffer);
    m_scanFrom = 1;
    return rest;
}

void MessageFramer::clear() {
    m_buffer.clear();
    m_scanFrom = 1;
}
