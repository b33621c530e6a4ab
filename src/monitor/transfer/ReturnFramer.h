#pragma once

#include <QByteArray>

#include <optional>

// Cuts the byte stream of one return connection into messages and binary blocks. Messages have
// no terminator: a message ends where the next known word begins, or when it is itself a whole
// word no other word starts with, or when the stream has been quiet for the settle time. Right
// after "Command-Take" the next bytes are a block, complete at 1023 bytes or at the settle time.
// While a file name is awaited the whole quiet-ended arrival is the name, so a name that holds a
// protocol word is not cut.
class ReturnFramer {
public:
    enum class Mode { Text, Name, Block };

    struct Item {
        bool isBlock = false;
        QByteArray bytes;
    };

    void append(const QByteArray& bytes) { m_buffer += bytes; }
    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    qint64 buffered() const { return m_buffer.size(); }
    void clear() { m_buffer.clear(); }

    // A message or block that is complete without waiting. A block returns the framer to text.
    std::optional<Item> takeReady();
    // After the settle time without arrivals: whatever is buffered is one complete item.
    std::optional<Item> takeSettled();

private:
    qsizetype nextMessageStart() const;
    bool isWholeUnambiguousWord() const;
    Item take(qsizetype length, bool isBlock);

    QByteArray m_buffer;
    Mode m_mode = Mode::Text;
};
