#pragma once

#include "FuzzDriver.h"
#include "FuzzMutator.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// A seeded mutation run of one driver: input i is always the same for the same seed, so a run
// can resume after a crash and any finding can be made again from its index.
class FuzzRun {
public:
    // The largest input made: a flood up to the buffer cap and a little more.
    static constexpr qsizetype kMaxInput = 1536 * 1024;

    struct Finding {
        quint64 index;
        QString what;
        QByteArray input;
    };

    FuzzRun(const FuzzDriver& driver, quint64 seed);

    QByteArray input(quint64 index) const { return m_mutator.input(index); }
    // Runs inputs first .. first + count - 1; `before` sees each input before it runs. Returns
    // the first broken promise, or nullopt.
    std::optional<Finding>
    run(quint64 first, quint64 count,
        const std::function<void(quint64 index, const QByteArray& input)>& before = {}) const;

private:
    const FuzzDriver& m_driver;
    FuzzMutator m_mutator;
};
