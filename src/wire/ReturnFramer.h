#pragma once

#include <QByteArray>

#include <optional>

// Cuts the byte stream of one return connection into messages and binary blocks. Messages have
// no terminator: a message ends where the next known word begins, or when it is itself a whole
// word no other word starts with, or when the exchange judges the tail complete for its step
// (takeTail), or when the stream has been quiet for the settle time. Right after "Command-Take"
// the next bytes are a block, complete at 1023 bytes or when the exchange takes what has come. A
// block shorter than that is provisional (expectBlockRest): bytes that follow it up to its size,
// before the next "Command-Take" or "TheEnd", are its rest; the word alone is the word at once,
// unless it is exactly as long as the room left (then only the quiet tells it from the rest).
// While a file name is awaited the whole arrival is the name, so a name that holds a protocol
// word is not cut.
//
// Linear in the bytes received: text is lower-cased once, when first looked at (blocks never),
// the scan keeps its position, and bytes handed on are dropped in bulk.
class ReturnFramer {
public:
    enum class Mode { Text, Name, Block };

    struct Item {
        enum class Kind {
            Message,   // a text message, or the name while one is awaited
            Block,     // a block: 1023 bytes, or fewer when cut by the quiet time
            BlockRest, // bytes that continue a block cut short
        };
        Kind kind = Kind::Message;
        QByteArray bytes;

        bool isBlock() const { return kind == Kind::Block; }
    };

    void append(const QByteArray& bytes);
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // A block came out shorter than 1023 bytes: up to `room` bytes that follow it, before the next
    // "Command-Take" or "TheEnd", are its rest.
    void expectBlockRest(qsizetype room) { m_restRoom = room; }
    bool inBlockRest() const { return m_restRoom > 0; }
    qint64 buffered() const { return m_buffer.size() - m_start; }
    // The bytes not handed on yet (valid until the framer changes).
    QByteArrayView pending() const { return QByteArrayView(m_buffer).sliced(m_start); }
    void clear();

    // A message or block that is complete without waiting. A block returns the framer to text.
    std::optional<Item> takeReady();
    // The buffered bytes as one message or block, without waiting: the exchange knows the tail is
    // complete for its step (a block shorter than 1023 bytes is taken as provisional, its rest
    // expected). Only after takeReady() found nothing, and not for a block's rest.
    std::optional<Item> takeTail();
    // After the settle time without arrivals: the buffered bytes complete an item (a block rest
    // followed by a word gives the rest first; the word is then ready).
    std::optional<Item> takeSettled();
    // Whether the buffered text is a strict prefix of a word, so it cannot be whole yet.
    bool tailIsPartialWord() const;
    // Whether the buffered bytes end with the first bytes (not all) of `word`, letter case
    // ignored: the word may be arriving.
    bool tailEndsWithStartOf(const QByteArray& word) const;

private:
    qsizetype nextMessageStart();
    bool isWholeUnambiguousWord() const;
    // The word (lower case) that ends the buffer, when one does.
    qsizetype wordAtEnd() const;
    // The length of the block-end word the buffer holds exactly, or 0.
    qsizetype bufferIsBlockEnd() const;
    // Whether the buffer holds the first bytes (not all) of a block-end word.
    bool bufferStartsBlockEnd() const;
    Item take(Item::Kind kind, qsizetype length);

    QByteArray m_buffer;
    // m_buffer in lower case, position for position, up to m_lowered (from m_start on).
    const QByteArray& lower() const;
    mutable QByteArray m_lower;
    mutable qsizetype m_lowered = 0;
    qsizetype m_start = 0;
    // Positions before this one hold no message start.
    qsizetype m_scanFrom = 0;
    Mode m_mode = Mode::Text;
    qsizetype m_restRoom = 0;
};
