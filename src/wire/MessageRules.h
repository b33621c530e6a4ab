#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

// How the byte stream of one protocol is cut into messages (MessageFramer, ControlConnection).
// Messages carry no terminator: a message ends where the next known "[Keyword]" begins, and the
// last one once the stream is quiet, unless it cannot be whole yet. A strict prefix of a
// "[Keyword] " head is never whole; `waitsForMore` adds the protocol's own rules, such as a record
// with fewer fields than its kind needs.
struct MessageRules {
    using WaitRule = std::function<bool(const QByteArray& tail)>;

    MessageRules() = default;
    // The keywords are lowered here, once: every connection's framer then shares this list.
    explicit MessageRules(QList<QByteArray> keywordList, WaitRule waitRule = {})
        : keywords(std::move(keywordList)), waitsForMore(std::move(waitRule)) {
        for (QByteArray& keyword : keywords)
            keyword = keyword.toLower();
    }

    // The keywords of a protocol's catalogue, whose entries each name one (`keyword`).
    template <typename Catalogue> static QList<QByteArray> keywordsOf(const Catalogue& entries) {
        QList<QByteArray> all;
        for (const auto& entry : entries)
            all.append(QByteArray(entry.keyword));
        return all;
    }

    // Whether `bytes` start with "[" + one of `keywords` + "] " (letter case ignored).
    static bool opensWithHead(const QByteArray& bytes, const QList<QByteArray>& keywords) {
        if (!bytes.startsWith('['))
            return false;
        for (const QByteArray& keyword : keywords) {
            const qsizetype length = keyword.size();
            if (bytes.size() >= length + 3 && bytes[length + 1] == ']' &&
                bytes[length + 2] == ' ' &&
                qstrnicmp(bytes.constData() + 1, keyword.constData(), length) == 0)
                return true;
        }
        return false;
    }

    QList<QByteArray> keywords; // ASCII, without brackets, in lower case
    // `tail`: the buffered bytes after the last cut, from the start of a message.
    WaitRule waitsForMore;
};
