// The host CPU of a process, for the benchmarks that measure a run of kit
// from outside, and the spread of several rounds' figures.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kitbench {

// The CPU time used so far by every thread of process `pid`, in seconds.
double cpu_seconds(pid_t pid);

// In a forked child: becomes `kit` with `args`, or, with none, the host's
// own figure, a process that only sleeps in clock_nanosleep for `seconds`
// and a little more, past the measurement (it is ended then).
[[noreturn]] void become_measured(const std::filesystem::path& kit, const std::vector<std::string>& args, int seconds);

// The smallest, the middle and the largest of some rounds' figures.
struct Spread {
  double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> figures);

}  // namespace kitbench
