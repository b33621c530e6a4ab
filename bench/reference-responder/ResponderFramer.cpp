/*
 * Splits a byte stream into messages by cutting before each '[' that opens a known keyword closed
 * by ']'. Leftover bytes go out as a final message when the settle timer runs out with nothing
 * more arriving. A buffer still over the cap after cutting is discarded as overflow. m_scanFrom
 * keeps searches from rescanning bytes already seen.
 */
#include "ResponderFramer.h"

namespace {
// The keywords a student PC sends, in lower case.
const QList<QByteArray> kKeywords = {
    "checkuserexit", "entermode",        "clientreadytosendscore", "scoresendfromclient",
    "endsendscore",  "filesendedsucess", "clientrecivedfiled",     "updatestate",
    "askschoolcod",  "disablezysuccess", "subtractscoresuccess",   "clientsystemset",
    "quit"};
// This is the length of clientreadytosendscore, the longest keyword in the list.
constexpr qsizetype kLongestKeyword = 22;
} // namespace

ResponderFramer::ResponderFramer(int settleMs, qint64 capBytes, QObject* parent)
    : QObject(parent), m_cap(capBytes) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ResponderFramer::flush);
}

void ResponderFramer::append(const QByteArray& bytes) {
    m_buffer += bytes;
    cutComplete();
    // The cap applies to what is left after cutting, so complete messages in a large read are
    // emitted first.
    if (m_buffer.size() > m_cap) {
        m_buffer.clear();
        m_settle.stop();
        emit overflow();
        return;
    }
    if (!m_buffer.isEmpty())
        m_settle.start();
}

void ResponderFramer::flush() {
    m_settle.stop();
    if (m_buffer.isEmpty())
        return;
    const QByteArray rest = m_buffer;
    m_buffer.clear();
    // Position 0 of the next message holds its own '[', so the search starts at 1.
    m_scanFrom = 1;
    emit message(rest);
}

bool ResponderFramer::keywordStartsAt(qsizetype bracket) const {
    const qsizetype close = m_buffer.indexOf(']', bracket + 1);
    if (close < 0 || close - bracket - 1 > kLongestKeyword)
        return false;
    return kKeywords.contains(m_buffer.mid(bracket + 1, close - bracket - 1).toLower());
}

void ResponderFramer::cutComplete() {
    qsizetype bracket = m_buffer.indexOf('[', m_scanFrom);
    while (bracket >= 0) {
        // With no ']' yet and at most 23 bytes from this '[' to the end, a keyword may still be
        // arriving. Example: "[Quit] a[upd" stops at 8 and waits.
        if (m_buffer.indexOf(']', bracket + 1) < 0 &&
            m_buffer.size() - bracket <= kLongestKeyword + 1) {
            m_scanFrom = bracket; // a keyword may still be arriving
            return;
        }
        if (keywordStartsAt(bracket)) {
            const QByteArray complete = m_buffer.left(bracket);
            m_buffer.remove(0, bracket);
            m_scanFrom = 1;
            emit message(complete);
            bracket = m_buffer.indexOf('[', 1);
        } else {
            bracket = m_buffer.indexOf('[', bracket + 1);
        }
    }
    // No '[' is left to look at, so the next call scans only the bytes it adds.
    m_scanFrom = std::max<qsizetype>(1, m_buffer.size());
}
