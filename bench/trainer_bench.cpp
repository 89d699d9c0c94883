// How long the console exercises whose delays add up to minutes take to run
// headless on the virtual clock, through kit as the tests run them.
#include <benchmark/benchmark.h>

#include "support/kit_run.h"

namespace {

// step2ph: 80 steps of 5000 ms, 400 s of delays, then the key.
void BM_Step2phWholeRun(benchmark::State& state) {
  for (auto _ : state) {
    const auto run = kittest::run_kit("step2ph", "1s key Esc\n");
    if (run.outs().size() != 80) state.SkipWithError("step2ph did not make its 80 steps");
  }
  state.SetLabel("one run = 400 s of virtual time");
}
BENCHMARK(BM_Step2phWholeRun)->Unit(benchmark::kMillisecond);

// clockout: a whole cycle 00 to 59, 420 s, and the key that ends it.
void BM_ClockoutCycle(benchmark::State& state) {
  for (auto _ : state) {
    const auto run = kittest::run_kit("clockout", "419s key x\n");
    if (run.outs().size() != 60) state.SkipWithError("clockout did not count 00 to 59");
  }
  state.SetLabel("one run = 420 s of virtual time");
}
BENCHMARK(BM_ClockoutCycle)->Unit(benchmark::kMillisecond);

// swmonitor: a program that reads the port without a pause, for 1 s.
void BM_SwmonitorBusySecond(benchmark::State& state) {
  for (auto _ : state) kittest::run_kit("swmonitor", "1s key x\n");
  state.SetLabel("one run = 1 s of virtual time, never idle");
}
BENCHMARK(BM_SwmonitorBusySecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
