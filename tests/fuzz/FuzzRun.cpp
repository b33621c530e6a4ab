/*
 * Replays a driver over a seeded range of mutated inputs. Each index's bytes come from the
 * mutator, go to the optional `before` hook, then to the driver, and the first non-empty message
 * ends the run as a Finding.
 */
#include "FuzzRun.h"

FuzzRun::FuzzRun(const FuzzDriver& driver, quint64 seed)
    : m_driver(driver), m_mutator(seed, driver.seeds, driver.dictionary, kMaxInput) {}

std::optional<FuzzRun::Finding>
FuzzRun::run(quint64 first, quint64 count,
             const std::function<void(quint64 index, const QByteArray& input)>& before) const {
    for (quint64 index = first; index < first + count; ++index) {
        const QByteArray bytes = m_mutator.input(index);
        if (before)
            before(index, bytes);
        // An empty string means every promise held for this input.
        const QString broken = m_driver.run(bytes);
        if (!broken.isEmpty())
            return Finding{index, broken, bytes};
    }
    return std::nullopt;
}
