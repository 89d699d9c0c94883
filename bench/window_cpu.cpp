// The host CPU a program costs in the window while it waits or polls, and
// that of `kit board` while nothing changes. Each case runs in the window on
// an Xvfb server of its own; after a second to start, its CPU over a few
// seconds is measured (all its threads) and printed as the share of one
// core, beside that of a process that only sleeps for the same time.
//
//   build/bench/window_cpu [SECONDS]
//
// The cases: step2ph waits in delay(5000) between its steps; dcmotorkey
// waits in getch for a key; mousepos and swmonitor poll without any delay;
// `kit board` shows a board that nobody changes. Audio is the host's: where
// there is no sound card the window runs without; SDL_AUDIODRIVER=dummy
// measures it with an audio device (one thread woken every 12 ms).
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/xvfb_server.h"

namespace fs = std::filesystem;

namespace {



struct Usage {
  double wall = 0, cpu = 0;
  bool ok = false;
};

// The CPU time used so far by every thread of process `pid`, in seconds.
double cpu_seconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns / 1e9;
  }
  return total;
}

// Runs kit with `args` (or, with none, a process that only sleeps), lets it
// start for a second, then measures its CPU over `seconds` and ends it.
Usage measure(const fs::path& kit, const std::string& display, const std::vector<std::string>& args, int seconds) {
  const pid_t child = fork();
  if (child == 0) {
    if (args.empty()) {
      const timespec t{seconds + 2, 0};
      clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
      _exit(0);
    }
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<std::string> all = {"kit"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kit.c_str(), argv.data());
    _exit(127);
  }
  usleep(1000000);
  const auto start = std::chrono::steady_clock::now();
  const double cpu_before = cpu_seconds(child);
  usleep(useconds_t(seconds) * 1000000);
  Usage u;
  u.cpu = cpu_seconds(child) - cpu_before;
  u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int status = 0;
  // Still running, as it should be: a case that ended early measured nothing.
  u.ok = waitpid(child, &status, WNOHANG) == 0;
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
  return u;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: window_cpu [SECONDS]\n");
    return 2;
  }
  if (!kittest::XvfbServer::installed()) {
    std::fprintf(stderr, "window_cpu: needs Xvfb (apt-get install xvfb)\n");
    return 2;
  }
  const fs::path kit = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "kit";
  const kittest::XvfbServer xvfb;
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "window_cpu: Xvfb did not start\n");
    return 1;
  }
  const fs::path board = fs::temp_directory_path() / ("kit-window-cpu-" + std::to_string(getpid()));
  const std::string board_option = "sim:" + board.string();
  auto program = [&](const char* name) {
    return std::vector<std::string>{"--display", "window", "--board", board_option, name};
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"host: a process asleep in clock_nanosleep", {}},
      {"step2ph waiting in delay", program("step2ph")},
      {"dcmotorkey waiting in getch", program("dcmotorkey")},
      {"mousepos polling the mouse", program("mousepos")},
      {"swmonitor polling the switches", program("swmonitor")},
      {"kit board, nothing changing", {"--display", "window", "--board", board_option, "board"}},
  };
  bool all_ok = true;
  for (const Case& c : cases) {
    fs::remove(board);  // each case on a board of its own, at rest
    const Usage u = measure(kit, xvfb.display(), c.args, seconds);
    std::printf("%-45s %4.1f s: %.3f s of CPU, %5.2f%% of one core%s\n", c.what, u.wall, u.cpu, 100.0 * u.cpu / u.wall,
                u.ok ? "" : " (ended before its time: not measured)");
    std::fflush(stdout);
    all_ok = all_ok && u.ok;
  }
  fs::remove(board);
  return all_ok ? 0 : 1;
}
