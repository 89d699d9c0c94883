// How fast a program reaches the simulated board: outport and inport on a
// shared board file beside a private board, in the same run, and a busy
// headless program (swmonitor polling its switches) on each, as virtual
// time per real time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ports/sim_board.h"
#include "support/kit_run.h"

namespace {
namespace fs = std::filesystem;

fs::path bench_board_file() { return fs::temp_directory_path() / ("kit-board-bench-" + std::to_string(getpid())); }

std::shared_ptr<kitpc::BoardStore> store_for(bool shared) {
  return shared ? std::make_shared<kitpc::BoardStore>(bench_board_file().string())
                : std::make_shared<kitpc::BoardStore>();
}

void BM_Outport(benchmark::State& state) {
  kitpc::SimBoard board(store_for(state.range(0) != 0));
  std::uint8_t value = 0;
  for (auto _ : state) board.write_data(++value);
  state.SetLabel(state.range(0) ? "shared board file" : "private board");
}
BENCHMARK(BM_Outport)->Arg(0)->Arg(1);

void BM_Inport(benchmark::State& state) {
  kitpc::SimBoard board(store_for(state.range(0) != 0));
  for (auto _ : state) benchmark::DoNotOptimize(board.read_status());
  state.SetLabel(state.range(0) ? "shared board file" : "private board");
}
BENCHMARK(BM_Inport)->Arg(0)->Arg(1);

// 10 virtual seconds of swmonitor: the counter is virtual time over real time.
void BM_BusyHeadlessRun(benchmark::State& state) {
  const bool shared = state.range(0) != 0;
  const std::string board = shared ? "sim:" + bench_board_file().string() : "sim";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto run = kittest::kit_command({"--display", "headless", "--board", board, "--until", "10s", "swmonitor"});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.exit_code != 124) state.SkipWithError(("swmonitor did not run to --until: " + run.err).c_str());
  }
  state.counters["x_real_time"] = 10.0 * static_cast<double>(state.iterations()) / seconds;
  state.SetLabel(shared ? "shared board file" : "private board");
}
BENCHMARK(BM_BusyHeadlessRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove(bench_board_file());
}
