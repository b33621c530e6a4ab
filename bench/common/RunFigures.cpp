/*
 * Reports this process's CPU time from getrusage, and the nearest-rank percentile of a sorted copy
 * of the measurements.
 */
#include "RunFigures.h"

#include <algorithm>
#include <sys/resource.h>

namespace RunFigures {
double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double percentile(std::vector<double> values, double percent) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Rounds the rank up: the 99th percentile of 20 values is 0.99 × 20 = 19.8, rank 20, the
    // largest value; percent 0 is clamped to rank 1.
    const auto rank = static_cast<size_t>(percent / 100.0 * double(values.size()) + 0.999999);
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}
} // namespace RunFigures
