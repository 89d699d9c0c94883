// The host CPU of a process, for the benchmarks that measure a run of kit
// from outside, and the spread of several rounds' figures.
#pragma once

#include <sys/types.h>

#include <vector>

namespace kitbench {

// The CPU time used so far by every thread of process `pid`, in seconds.
double cpu_seconds(pid_t pid);

// The smallest, the middle and the largest of some rounds' figures.
struct Spread {
  double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> figures);

}  // namespace kitbench
