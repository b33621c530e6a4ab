/*
 * Collects latency samples unsorted and sorts them lazily, only on the first percentile() or max()
 * call after an add(); the mutable m_sorted flag records whether the order is still valid.
 */
#include "LatencyStats.h"

#include <algorithm>
#include <cmath>

void LatencyStats::add(double milliseconds) {
    m_samples.push_back(milliseconds);
    m_sorted = false;
}

double LatencyStats::percentile(double percent) const {
    if (m_samples.empty())
        return 0.0;
    sort();
    // Nearest rank. Example: with 10 samples, 95 gives ceil(9.5) = 10, which is index 9, the
    // largest. With 0, the rank is clamped up to 1, the smallest sample.
    const double rank = std::ceil(percent / 100.0 * static_cast<double>(m_samples.size()));
    const auto index = static_cast<size_t>(std::clamp(rank, 1.0, double(m_samples.size()))) - 1;
    return m_samples[index];
}

double LatencyStats::max() const {
    if (m_samples.empty())
        return 0.0;
    sort();
    return m_samples.back();
}

void LatencyStats::sort() const {
    if (m_sorted)
        return;
    std::sort(m_samples.begin(), m_samples.end());
    m_sorted = true;
}
