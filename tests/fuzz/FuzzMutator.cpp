/*
 * Turns a driver's seeds into fuzz inputs. input() builds a fresh 64-bit generator from the run
 * seed and the index, takes one seed (one time in eight with a second seed's stream spliced on),
 * applies one to eight random edits and then cuts the result to the size cap. Every choice goes
 * through the local below(), so the same seed and index always yield the same bytes.
 */
#include "FuzzMutator.h"

#include <QRandomGenerator64>

FuzzMutator::FuzzMutator(quint64 seed, QList<QByteArray> seeds, QList<QByteArray> dictionary,
                         qsizetype maxSize)
    : m_seed(seed), m_seeds(std::move(seeds)), m_dictionary(std::move(dictionary)),
      m_maxSize(maxSize) {
    // Empty lists get one filler entry, so the picks from m_seeds and m_dictionary in input()
    // always have an entry to index.
    if (m_seeds.isEmpty())
        m_seeds.append(QByteArray(2, '\0'));
    if (m_dictionary.isEmpty())
        m_dictionary.append(QByteArray(1, '\0'));
}

QByteArray FuzzMutator::input(quint64 index) const {
    // The run seed is multiplied by a fixed constant and the index is added, so each input's
    // generator depends on the run seed and the index and on nothing else.
    QRandomGenerator64 random(m_seed * 0x9e3779b97f4a7c15ull + index);
    // below(n) draws uniformly from [0, n) and returns 0 for n <= 0, so an empty buffer never
    // passes a zero bound to bounded().
    const auto below = [&random](qsizetype bound) {
        return bound <= 0 ? qsizetype(0) : static_cast<qsizetype>(random.bounded(quint64(bound)));
    };
    QByteArray bytes = m_seeds[below(m_seeds.size())];
    if (below(8) == 0)
        bytes += m_seeds[below(m_seeds.size())].mid(2);
    const qsizetype mutations = 1 + below(8);
    for (qsizetype step = 0; step < mutations; ++step) {
        // at may equal the size, a place to insert at the end; the in-place edits below wrap it
        // with % size.
        const qsizetype at = below(bytes.size() + 1);
        switch (below(9)) {
        case 0:
            if (!bytes.isEmpty())
                bytes[at % bytes.size()] ^= static_cast<char>(1 << below(8));
            break;
        case 1:
            if (!bytes.isEmpty())
                bytes[at % bytes.size()] = static_cast<char>(below(256));
            break;
        case 2: {
            QByteArray noise;
            // The count runs from below(32) down to 0 inclusive, so 1 to 32 bytes are added: a
            // draw of 5 gives 6 bytes.
            for (qsizetype i = below(32); i >= 0; --i)
                noise += static_cast<char>(below(256));
            bytes.insert(at, noise);
            break;
        }
        case 3:
            // QByteArray::remove truncates at `at` when fewer bytes follow, and does nothing when
            // at equals the size.
            bytes.remove(at, 1 + below(64));
            break;
        case 4:
            bytes.insert(at, m_dictionary[below(m_dictionary.size())]);
            break;
        // The flood repeats its piece 1 to 64 times, or, one time in sixteen, up to 4000 times;
        // from an empty buffer the piece taken from the input is empty.
        case 5:
            // A flood: a piece of the input, or a word, many times over.
            bytes.insert(at, (below(2) ? bytes.mid(below(bytes.size()), 1 + below(16))
                                       : m_dictionary[below(m_dictionary.size())])
                                 .repeated(1 + below(below(16) == 0 ? 4000 : 64)));
            break;
        case 6:
            // A long field.
            bytes.insert(at, QByteArray(1 + below(4096), static_cast<char>(below(256))));
            break;
        case 7:
            bytes.truncate(at);
            break;
        default:
            // The schedule: first byte (variant) and second (how the input is cut).
            if (bytes.size() >= 2)
                bytes[below(2)] = static_cast<char>(below(256));
            break;
        }
    }
    // The cap applies only after all edits, so floods and long fields may overshoot it in between.
    if (bytes.size() > m_maxSize)
        bytes.truncate(m_maxSize);
    return bytes;
}
