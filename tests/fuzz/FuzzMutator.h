#pragma once

#include <QByteArray>
#include <QList>

// Makes the inputs of a fuzz run from a driver's seeds: each input is a seed (now and then two
// spliced together) under a few random mutations: bits flipped, bytes changed, inserted, deleted
// or repeated into floods, words of the dictionary put in. Input `index` of a run depends on the
// run's seed and the index alone, so a run can be resumed, and any input made again, from its
// index.
class FuzzMutator {
public:
    FuzzMutator(quint64 seed, QList<QByteArray> seeds, QList<QByteArray> dictionary,
                qsizetype maxSize);

    QByteArray input(quint64 index) const;

private:
    quint64 m_seed;
    QList<QByteArray> m_seeds;
    QList<QByteArray> m_dictionary;
    qsizetype m_maxSize;
};
