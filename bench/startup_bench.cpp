// How long a trivial headless run takes from start to exit: `kit` starting a
// program that the run stops at once, beside the host's own cost of starting
// a process (/bin/true, fork and exec) and a C++ program that does nothing,
// in the same run. The run is two C++ processes: kit, then the program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

extern char** environ;

namespace {

// Runs argv with its output to /dev/null; its exit code, or -1.
int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void BM_HostTrue(benchmark::State& state) {
  for (auto _ : state)
    if (run({"/bin/true"}) != 0) state.SkipWithError("/bin/true failed");
  state.SetLabel("the host: fork and exec of /bin/true");
}
BENCHMARK(BM_HostTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostCxxNothing(benchmark::State& state) {
  for (auto _ : state)
    if (run({CXX_NOTHING}) != 0) state.SkipWithError("cxx_nothing failed");
  state.SetLabel("the host: a C++ program that does nothing");
}
BENCHMARK(BM_HostCxxNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

// kit and the program it becomes, stopped by --until at virtual time 0 (exit 124).
void BM_TrivialHeadlessRun(benchmark::State& state) {
  const std::string kit = (kittest::bin_dir() / "kit").string();
  for (auto _ : state)
    if (run({kit, "--display", "headless", "--until", "0", "studenttab"}) != 124)
      state.SkipWithError("kit --display headless --until 0 studenttab did not stop at 0");
  state.SetLabel("kit --display headless --until 0 studenttab");
}
BENCHMARK(BM_TrivialHeadlessRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// `kit list`: the launcher alone, which starts no program.
void BM_KitList(benchmark::State& state) {
  const std::string kit = (kittest::bin_dir() / "kit").string();
  for (auto _ : state)
    if (run({kit, "list"}) != 0) state.SkipWithError("kit list failed");
  state.SetLabel("kit list");
}
BENCHMARK(BM_KitList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
