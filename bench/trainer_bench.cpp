// How fast the virtual PC runs the console exercises headless, through kit as
// the tests run them, in virtual seconds per real second. A run takes far
// less time than the processes' start-up, so each iteration also times the
// same program stopped at virtual time 0 (--until 0), and the figures are
// of the difference: the run itself. The log shows that each run really got
// through its virtual time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "support/kit_run.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One benchmark: `program` on `script`, whose log must reach `virtual_s` and
// which must pass `ran`, each time beside the same program stopped at 0.
// The figures are medians: of the start-up, of the whole run, and of the
// difference within each pair, the run itself, with the start-up's own
// spread beside it (a run shorter than that is lost in it).
template <typename Check>
void time_run(benchmark::State& state, const std::string& program, const std::string& script, double virtual_s,
              Check ran) {
  std::vector<double> start_up, whole, run_only;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    const auto stopped = kittest::run_kit(program, "", {"--until", "0"});
    start_up.push_back(seconds_since(start));
    start = Clock::now();
    const auto run = kittest::run_kit(program, script);
    whole.push_back(seconds_since(start));
    run_only.push_back(whole.back() - start_up.back());
    if (stopped.exit_code != 124) state.SkipWithError((program + " --until 0 did not stop at 0").c_str());
    if (run.log.empty() || run.log.back().time_ms < virtual_s * 1000)
      state.SkipWithError((program + " did not run its virtual time").c_str());
    if (!ran(run)) state.SkipWithError((program + " did not do what it should").c_str());
  }
  const double start_s = median(start_up), run_s = median(run_only);
  std::vector<double> spread;
  for (const double s : start_up) spread.push_back(std::abs(s - start_s));
  state.counters["start_ms"] = 1000 * start_s;
  state.counters["start_spread_ms"] = 1000 * median(spread);
  state.counters["whole_ms"] = 1000 * median(whole);
  state.counters["run_ms"] = 1000 * run_s;
  state.counters["virtual_s_per_s"] = run_s > 0 ? virtual_s / run_s : 0;
}

// step2ph: 80 steps of 5000 ms, 400 s of delays, then the key.
void BM_Step2phWholeRun(benchmark::State& state) {
  time_run(state, "step2ph", "1s key Esc\n", 400, [](const kittest::Run& r) { return r.outs().size() == 80; });
  state.SetLabel("400 s of virtual time in delays");
}
BENCHMARK(BM_Step2phWholeRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// clockout: a whole cycle 00 to 59, 420 s, and the key that ends it.
void BM_ClockoutCycle(benchmark::State& state) {
  time_run(state, "clockout", "419s key x\n", 419, [](const kittest::Run& r) { return r.outs().size() == 60; });
  state.SetLabel("420 s of virtual time in delays");
}
BENCHMARK(BM_ClockoutCycle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// swmonitor reads the port without a pause. With nothing changing it goes
// idle, and the clock jumps to the key.
void BM_SwmonitorIdleSecond(benchmark::State& state) {
  time_run(state, "swmonitor", "1s key x\n", 1, [](const kittest::Run& r) { return r.exit_code == 0; });
  state.SetLabel("1 s of virtual time, nothing changing: idle");
}
BENCHMARK(BM_SwmonitorIdleSecond)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The same second with SW1 pressed and let go every millisecond: the byte it
// reads changes long before a poll loop counts as idle (2000 polls alike),
// so every microsecond of the second is run, a port read and a print at a time.
std::string switch_every_ms(int seconds) {
  std::string script;
  for (int ms = 1; ms < seconds * 1000; ms += 2) script += std::to_string(ms) + " sw 1 down\n+1ms sw 1 up\n";
  return script + std::to_string(seconds) + "s key x\n";
}

void BM_SwmonitorBusySecond(benchmark::State& state) {
  time_run(state, "swmonitor", switch_every_ms(1), 1, [](const kittest::Run& r) { return r.exit_code == 0; });
  state.SetLabel("1 s of virtual time, SW1 changing every ms: never idle");
}
BENCHMARK(BM_SwmonitorBusySecond)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
