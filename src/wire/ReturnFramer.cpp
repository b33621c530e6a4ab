#include "wire/ReturnFramer.h"

#include "wire/TransferProtocol.h"

#include <algorithm>
#include <cstring>

namespace {
// Handed-on bytes are dropped once they are this many and at least half the buffer.
constexpr qsizetype kDropAt = 64 * 1024;

QByteArray lowered(const QByteArray& bytes) {
    QByteArray lower = bytes;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The words a student PC sends, in lower case.
const QList<QByteArray>& words() {
    static const QList<QByteArray> list = [] {
        QList<QByteArray> all;
        for (const QByteArray& keyword : transfer::returnKeywords())
            all << lowered(keyword);
        return all;
    }();
    return list;
}

// The words that end a block's rest.
const QList<QByteArray>& blockEnds() {
    static const QList<QByteArray> list = {lowered(transfer::kCommandTake),
                                           lowered(transfer::kTheEnd)};
    return list;
}
} // namespace

void ReturnFramer::append(const QByteArray& bytes) {
    m_buffer += bytes;
}

const QByteArray& ReturnFramer::lower() const {
    // Only text is ever looked at in lower case: a block handed on whole is never lowered.
    if (m_lowered < m_buffer.size()) {
        m_lower.resize(m_buffer.size());
        for (qsizetype at = std::max(m_lowered, m_start); at < m_buffer.size(); ++at) {
            const char c = m_buffer[at];
            m_lower[at] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        m_lowered = m_buffer.size();
    }
    return m_lower;
}

void ReturnFramer::setMode(Mode mode) {
    m_mode = mode;
    m_restRoom = 0;
}

void ReturnFramer::clear() {
    m_buffer.clear();
    m_lower.clear();
    m_lowered = 0;
    m_start = 0;
    m_scanFrom = 0;
    m_restRoom = 0;
}

std::optional<ReturnFramer::Item> ReturnFramer::takeReady() {
    if (buffered() == 0)
        return std::nullopt;
    if (m_restRoom > 0) {
        // A word alone after a short block: the block was the last one. A word exactly as long
        // as the room left could also be the block's rest, and the first bytes of a word could be
        // either: the quiet decides.
        const qsizetype word = bufferIsBlockEnd();
        if (word > 0 && word != m_restRoom) {
            m_restRoom = 0;
            return take(Item::Kind::Message, word);
        }
        if (word > 0 || bufferStartsBlockEnd() || buffered() < m_restRoom)
            return std::nullopt;
        const qsizetype room = m_restRoom;
        m_restRoom = 0;
        return take(Item::Kind::BlockRest, room);
    }
    switch (m_mode) {
    case Mode::Block:
        if (buffered() >= transfer::kBlockSize)
            return take(Item::Kind::Block, transfer::kBlockSize);
        return std::nullopt;
    case Mode::Name:
        return std::nullopt;
    case Mode::Text:
        break;
    }
    const qsizetype next = nextMessageStart();
    if (next > m_start)
        return take(Item::Kind::Message, next - m_start);
    if (isWholeUnambiguousWord())
        return take(Item::Kind::Message, buffered());
    return std::nullopt;
}

std::optional<ReturnFramer::Item> ReturnFramer::takeTail() {
    if (buffered() == 0 || m_restRoom > 0)
        return std::nullopt;
    return take(m_mode == Mode::Block ? Item::Kind::Block : Item::Kind::Message, buffered());
}

std::optional<ReturnFramer::Item> ReturnFramer::takeSettled() {
    if (buffered() == 0)
        return std::nullopt;
    if (m_restRoom > 0) {
        const qsizetype word = wordAtEnd();
        const qsizetype rest = buffered() - word;
        if (word > 0 && rest <= m_restRoom) {
            // The rest of the block, then the word that follows it.
            m_restRoom = 0;
            if (rest > 0)
                return take(Item::Kind::BlockRest, rest);
            return take(Item::Kind::Message, buffered());
        }
        const qsizetype length = std::min<qsizetype>(buffered(), m_restRoom);
        m_restRoom -= length;
        return take(Item::Kind::BlockRest, length);
    }
    return take(m_mode == Mode::Block ? Item::Kind::Block : Item::Kind::Message, buffered());
}

qsizetype ReturnFramer::wordAtEnd() const {
    for (const QByteArray& word : blockEnds()) {
        if (buffered() >= word.size() && lower().endsWith(word))
            return word.size();
    }
    return 0;
}

qsizetype ReturnFramer::bufferIsBlockEnd() const {
    for (const QByteArray& word : blockEnds()) {
        if (buffered() == word.size() && lower().endsWith(word))
            return word.size();
    }
    return 0;
}

bool ReturnFramer::bufferStartsBlockEnd() const {
    const QByteArrayView tail = QByteArrayView(lower()).sliced(m_start);
    for (const QByteArray& word : blockEnds()) {
        if (tail.size() < word.size() && word.startsWith(tail))
            return true;
    }
    return false;
}

bool ReturnFramer::tailEndsWithStartOf(const QByteArray& word) const {
    const QByteArray lowerWord = lowered(word);
    const QByteArrayView tail = QByteArrayView(lower()).sliced(m_start);
    for (qsizetype length = std::min(tail.size(), lowerWord.size() - 1); length > 0; --length) {
        if (tail.endsWith(QByteArrayView(lowerWord).first(length)))
            return true;
    }
    return false;
}

qsizetype ReturnFramer::nextMessageStart() {
    const char* lower = this->lower().constData();
    const qsizetype size = m_buffer.size();
    // A message of the form "[Word] ..." carries its own word at its second byte.
    const qsizetype own = m_start + (lower[m_start] == '[' ? 2 : 1);
    for (qsizetype at = std::max(m_scanFrom, own); at < size; ++at) {
        bool arriving = false;
        for (const QByteArray& word : words()) {
            if (lower[at] != word[0])
                continue;
            const qsizetype available = std::min(word.size(), size - at);
            if (std::memcmp(lower + at, word.constData(), static_cast<size_t>(available)) != 0)
                continue;
            if (available == word.size()) {
                m_scanFrom = at + 1;
                return at - 1 > m_start && lower[at - 1] == '[' ? at - 1 : at;
            }
            arriving = true;
        }
        if (arriving) {
            // A word may be arriving here: look again when more bytes come.
            m_scanFrom = at;
            return -1;
        }
    }
    m_scanFrom = size;
    return -1;
}

bool ReturnFramer::isWholeUnambiguousWord() const {
    const QByteArrayView rest = QByteArrayView(lower()).sliced(m_start);
    bool whole = false;
    for (qsizetype i = 0; i < words().size(); ++i) {
        const QByteArray& word = words()[i];
        if (word.size() > rest.size() && word.startsWith(rest))
            return false;
        whole =
            whole || (word == rest && !transfer::takesParameters(transfer::returnKeywords()[i]));
    }
    return whole;
}

bool ReturnFramer::tailIsPartialWord() const {
    // No word is longer than this; a longer tail is no prefix of one.
    constexpr qsizetype kLongestWord = 32;
    if (m_mode != Mode::Text || m_restRoom > 0 || buffered() > kLongestWord)
        return false;
    QByteArray rest = lower().mid(m_start);
    if (rest.startsWith('['))
        rest.remove(0, 1);
    // A whole word ("SendFile") is complete even when a longer one starts with it.
    bool longer = false;
    for (const QByteArray& word : words()) {
        if (word == rest)
            return false;
        longer = longer || (word.size() > rest.size() && word.startsWith(rest));
    }
    return longer;
}

ReturnFramer::Item ReturnFramer::take(Item::Kind kind, qsizetype length) {
    Item item{kind, m_buffer.mid(m_start, length)};
    m_start += length;
    m_scanFrom = std::max(m_scanFrom, m_start);
    if (kind == Item::Kind::Block)
        m_mode = Mode::Text;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_lower.clear();
        m_lowered = 0;
        m_start = 0;
        m_scanFrom = 0;
    } else if (m_start >= kDropAt && m_start * 2 >= m_buffer.size()) {
        m_buffer.remove(0, m_start);
        m_lower.remove(0, std::min(m_start, m_lower.size()));
        m_lowered = std::max<qsizetype>(0, m_lowered - m_start);
        m_scanFrom -= m_start;
        m_start = 0;
    }
    return item;
}
