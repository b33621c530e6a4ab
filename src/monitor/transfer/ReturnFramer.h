#pragma once

#include <QByteArray>

#include <optional>

// Cuts the byte stream of one return connection into messages and binary blocks. Messages have
// no terminator: a message ends where the next known word begins, or when it is itself a whole
// word no other word starts with, or when the stream has been quiet for the settle time. Right
// after "Command-Take" the next bytes are a block, complete at 1023 bytes or at the settle time.
// A block cut short by the quiet time is provisional (expectBlockRest): bytes that follow it up to
// the block size, before the next "Command-Take" or "TheEnd", are its rest. While a file name is
// awaited the whole quiet-ended arrival is the name, so a name that holds a protocol word is not
// cut.
//
// Linear in the bytes received: the text is lower-cased once as it arrives, the scan keeps its
// position, and bytes handed on are dropped in bulk.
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
    // The bytes not handed on yet.
    QByteArray pending() const { return m_buffer.mid(m_start); }
    void clear();

    // A message or block that is complete without waiting. A block returns the framer to text.
    std::optional<Item> takeReady();
    // After the settle time without arrivals: the buffered bytes complete an item (a block rest
    // followed by a word gives the rest first; the word is then ready).
    std::optional<Item> takeSettled();
    // Whether the buffered text is a strict prefix of a word, so it cannot be whole yet.
    bool tailIsPartialWord() const;

private:
    qsizetype nextMessageStart();
    bool isWholeUnambiguousWord() const;
    // The word (lower case) that ends the buffer, when one does.
    qsizetype wordAtEnd() const;
    Item take(Item::Kind kind, qsizetype length);

    QByteArray m_buffer;
    QByteArray m_lower; // m_buffer in lower case, position for position
    qsizetype m_start = 0;
    // Positions before this one hold no message start.
    qsizetype m_scanFrom = 0;
    Mode m_mode = Mode::Text;
    qsizetype m_restRoom = 0;
};
