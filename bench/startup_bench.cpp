// How long a trivial headless run takes from start to exit: `kit` starting a
// program that the run stops at once, beside the host's own cost of starting
// a process (/bin/true, fork and exec) and a C++ program that does nothing,
// in the same run. The run is two C++ processes: kit, then the program.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "run_quietly.h"
#include "support/kit_run.h"

namespace {

void BM_HostTrue(benchmark::State& state) {
  for (auto _ : state)
    if (kitbench::run_quietly({"/bin/true"}) != 0) state.SkipWithError("/bin/true failed");
  state.SetLabel("the host: fork and exec of /bin/true");
}
BENCHMARK(BM_HostTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostCxxNothing(benchmark::State& state) {
  for (auto _ : state)
    if (kitbench::run_quietly({CXX_NOTHING}) != 0) state.SkipWithError("cxx_nothing failed");
  state.SetLabel("the host: a C++ program that does nothing");
}
BENCHMARK(BM_HostCxxNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

// kit and the program it becomes, stopped by --until at virtual time 0 (exit 124).
void BM_TrivialHeadlessRun(benchmark::State& state) {
  const std::string kit = (kittest::bin_dir() / "kit").string();
  for (auto _ : state)
    if (kitbench::run_quietly({kit, "--display", "headless", "--until", "0", "studenttab"}) != 124)
      state.SkipWithError("kit --display headless --until 0 studenttab did not stop at 0");
  state.SetLabel("kit --display headless --until 0 studenttab");
}
BENCHMARK(BM_TrivialHeadlessRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// `kit list`: the launcher alone, which starts no program.
void BM_KitList(benchmark::State& state) {
  const std::string kit = (kittest::bin_dir() / "kit").string();
  for (auto _ : state)
    if (kitbench::run_quietly({kit, "list"}) != 0) state.SkipWithError("kit list failed");
  state.SetLabel("kit list");
}
BENCHMARK(BM_KitList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
