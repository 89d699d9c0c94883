// The host CPU swmonitor costs in a terminal while it polls and nothing
// changes: kit runs it in a pseudo-terminal whose screen this program reads
// as a terminal would, and after a second to start its CPU over a few
// seconds (all its threads) is measured as the share of one core. Rounds
// are taken in turns with a process that only sleeps in clock_nanosleep,
// the host's own figure; each row prints the smallest, the middle and the
// largest round, and the goal, MISSED where the middle round misses it.
//
//   build/bench/terminal_cpu [SECONDS [ROUNDS]]    (default 3 s, 5 rounds)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cpu_share.h"

namespace fs = std::filesystem;

namespace {

constexpr double goal_percent = 0.3;

// Reads what the program draws, as a terminal would, for `seconds`.
void read_terminal(int master, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[65536];
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 50) > 0 && read(master, buffer, sizeof buffer) <= 0) return;
  }
}

// The share of one core that kit with `args` in a terminal (or, without, a
// sleeping process) takes over `seconds`; negative when it ended early.
double measure(const fs::path& kit, const std::vector<std::string>& args, int seconds) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &ws);
  if (child < 0) return -1;
  if (child == 0) kitbench::become_measured(kit, args, seconds);
  read_terminal(master, 1);
  const auto start = std::chrono::steady_clock::now();
  const double before = kitbench::cpu_seconds(child);
  read_terminal(master, seconds);
  const double cpu = kitbench::cpu_seconds(child) - before;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int status = 0;
  const bool running = waitpid(child, &status, WNOHANG) == 0;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  close(master);
  return running ? 100.0 * cpu / wall : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (seconds <= 0 || rounds <= 0 || argc > 3) {
    std::fprintf(stderr, "usage: terminal_cpu [SECONDS [ROUNDS]]\n");
    return 2;
  }
  const fs::path kit = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "kit";
  const fs::path board = fs::temp_directory_path() / ("kit-terminal-cpu-" + std::to_string(getpid()));
  const std::vector<std::string> swmonitor = {"--display", "terminal", "--board", "sim:" + board.string(), "swmonitor"};
  std::vector<double> host, kit_share;
  bool all_ok = true;
  for (int round = 0; round < rounds; ++round) {
    host.push_back(measure(kit, {}, seconds));
    fs::remove(board);
    const double share = measure(kit, swmonitor, seconds);
    if (share < 0) {
      std::fprintf(stderr, "terminal_cpu: swmonitor ended before its time: not measured\n");
      all_ok = false;
    } else {
      kit_share.push_back(share);
    }
  }
  fs::remove(board);
  const kitbench::Spread h = kitbench::spread(host), k = kitbench::spread(kit_share);
  std::printf("share of one core over %d s, %d rounds in turns\n", seconds, rounds);
  std::printf("%-45s %8s %8s %8s   %s\n", "", "min", "median", "max", "goal");
  std::printf("%-45s %7.2f%% %7.2f%% %7.2f%%   -\n", "host: a process asleep in clock_nanosleep", h.min, h.median,
              h.max);
  std::printf("%-45s %7.2f%% %7.2f%% %7.2f%%   <= %.1f%%: %s\n", "terminal: swmonitor polling the switches", k.min,
              k.median, k.max, goal_percent, k.median <= goal_percent ? "met" : "MISSED");
  return all_ok ? 0 : 1;
}
