#pragma once

#include <QtGlobal>

#include <vector>

// Latency samples of one phase, in milliseconds, with nearest-rank percentiles.
class LatencyStats {
public:
    void add(double milliseconds);
    qsizetype count() const { return static_cast<qsizetype>(m_samples.size()); }
    // The smallest sample that at least `percent` percent of the samples do not exceed; 0 when
    // there are no samples.
    double percentile(double percent) const;
    double max() const;

private:
    void sort() const;

    mutable std::vector<double> m_samples;
    mutable bool m_sorted = true;
};
