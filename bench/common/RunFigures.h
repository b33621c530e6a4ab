// Figures the benchmark programs report about their own runs.
#pragma once

#include <vector>

namespace RunFigures {
// CPU time this process has used, user and system, in milliseconds.
double cpuMilliseconds();
// The nearest-rank percentile (0 to 100) of the values; 0 when there are none.
double percentile(std::vector<double> values, double percent);
} // namespace RunFigures
