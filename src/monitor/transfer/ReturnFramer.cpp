/*
 * Cuts the buffered bytes of one return connection into items. In block mode an item is a full
 * block of transfer::kBlockSize bytes. In text mode it is a message that ends where the next
 * return keyword begins, or that is itself a whole parameterless keyword which no longer keyword
 * starts with. takeReady hands out only what is complete without waiting; takeSettled, called
 * after a quiet spell, hands out the whole buffer as it stands. Taking a block, by either path,
 * puts the framer back in text mode.
 */
#include "ReturnFramer.h"

#include "TransferProtocol.h"

#include <algorithm>

std::optional<ReturnFramer::Item> ReturnFramer::takeReady() {
    if (m_buffer.isEmpty())
        return std::nullopt;
    switch (m_mode) {
    case Mode::Block:
        if (m_buffer.size() >= transfer::kBlockSize)
            return take(transfer::kBlockSize, true);
        return std::nullopt;
    // While a name is awaited nothing is ever ready: the name ends only with the quiet time,
    // through takeSettled, so a name holding a keyword is not cut.
    case Mode::Name:
        return std::nullopt;
    case Mode::Text:
        break;
    }
    // Only a start past position 0 cuts: a keyword at 0 is the current message's own word.
    const qsizetype next = nextMessageStart();
    if (next > 0)
        return take(next, false);
    if (isWholeUnambiguousWord())
        return take(m_buffer.size(), false);
    return std::nullopt;
}

std::optional<ReturnFramer::Item> ReturnFramer::takeSettled() {
    if (m_buffer.isEmpty())
        return std::nullopt;
    return take(m_buffer.size(), m_mode == Mode::Block);
}

qsizetype ReturnFramer::nextMessageStart() const {
    const QByteArray lower = m_buffer.toLower();
    // A message of the form "[Word] ..." carries its own word at position 1.
    const qsizetype from = lower.startsWith('[') ? 2 : 1;
    qsizetype best = -1;
    for (const QByteArray& keyword : transfer::returnKeywords()) {
        const qsizetype at = lower.indexOf(keyword.toLower(), from);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    // A bracket just before the found word belongs to the next message, so the cut moves back onto
    // it: in "abc[Word" the word is found at 4 and the cut is at 3.
    if (best > 0 && m_buffer.at(best - 1) == '[')
        --best;
    return best;
}

bool ReturnFramer::isWholeUnambiguousWord() const {
    const QByteArray lower = m_buffer.toLower();
    const auto& keywords = transfer::returnKeywords();
    // A word that takes parameters could still be followed by them, so it never counts as complete
    // on its own.
    const bool complete = std::any_of(keywords.begin(), keywords.end(), [&](const QByteArray& k) {
        return k.toLower() == lower && !transfer::takesParameters(k);
    });
    // A buffer that is the start of a longer keyword may still grow into it, so it is not handed
    // on yet.
    const bool startsLonger =
        std::any_of(keywords.begin(), keywords.end(), [&](const QByteArray& k) {
            return k.size() > lower.size() && k.toLower().startsWith(lower);
        });
    return complete && !startsLonger;
}

ReturnFramer::Item ReturnFramer::take(qsizetype length, bool isBlock) {
    Item item{isBlock, m_buffer.left(length)};
    m_buffer.remove(0, length);
    if (isBlock)
        m_mode = Mode::Text;
    return item;
}
