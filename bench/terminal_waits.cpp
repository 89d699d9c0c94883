// How exactly `delay` ends in the terminal display: a program in a
// pseudo-terminal calls delay(n) again and again, quietly or right after
// printing a line, and each wait's lateness is measured from the program;
// beside it the host's own clock_nanosleep of the same lengths in the same
// run. Prints the median and the 99th percentile of the error. Then the
// worst of 1000 delay(1), in rounds, beside the worst of 1000 of the host's
// clock_nanosleep to an absolute deadline with no timer slack: the smallest,
// the middle and the largest round's, and the goal, MISSED where the middle
// round misses it.
//   terminal_waits [--samples N]   N samples of the shortest wait (default 400),
//                                  fewer of the longer ones, at least 3
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/config.h"
#include "pc.h"

namespace {

constexpr unsigned lengths_ms[] = {1, 10, 100, 5000};
constexpr int worst_rounds = 5, worst_samples = 1000;
constexpr double worst_goal_ms = 0.2;

std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Fewer samples of the long waits: about the same time spent on each length above 10 ms.
int samples_for(unsigned ms, int samples) {
  if (ms <= 10) return samples;
  return std::max(3, static_cast<int>(samples * 10 / ms / 2));
}

struct Row {
  std::string what;
  unsigned ms;
  std::vector<double> late_ms;
};

void print(const Row& row) {
  std::vector<double> v = row.late_ms;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) {
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
  };
  std::fprintf(stdout, "%-34s %6u ms  %5zu  %8.3f  %8.3f  %8.3f\n", row.what.c_str(), row.ms, v.size(), at(0.5),
               at(0.99), v.back());
}

// In the pseudo-terminal, as a program of the kit: writes "what ms late_ms" lines.
int measure_in_terminal(const char* out_path, int samples) {
  std::ofstream out(out_path);
  for (const bool printed : {false, true})
    for (unsigned ms : lengths_ms)
      for (int i = 0; i < samples_for(ms, samples); ++i) {
        if (printed) {
          gotoxy(1, 1 + i % 24);
          cprintf("sample %4d of a %u ms wait, after printing", i, ms);
        }
        const std::int64_t start = monotonic_ns();
        delay(ms);
        const double late = static_cast<double>(monotonic_ns() - start) / 1e6 - ms;
        out << (printed ? "after-print" : "quiet") << ' ' << ms << ' ' << late << '\n';
      }
  std::ofstream worst(std::string(out_path) + ".worst");
  for (int round = 0; round < worst_rounds; ++round)
    for (const bool printed : {false, true}) {
      double most = 0;
      for (int i = 0; i < worst_samples; ++i) {
        if (printed) {
          gotoxy(1, 1 + i % 24);
          cprintf("round %d, sample %4d of delay(1), after printing", round, i);
        }
        const std::int64_t start = monotonic_ns();
        delay(1);
        most = std::max(most, static_cast<double>(monotonic_ns() - start) / 1e6 - 1);
      }
      worst << (printed ? "after-print" : "quiet") << ' ' << most << '\n';
    }
  return 0;
}

// The worst lateness of 1000 sleeps of 1 ms to absolute deadlines, without
// timer slack (as the kit sleeps), in each round.
std::vector<double> host_worst() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::vector<double> rounds;
  for (int round = 0; round < worst_rounds; ++round) {
    double most = 0;
    for (int i = 0; i < worst_samples; ++i) {
      const std::int64_t start = monotonic_ns(), deadline = start + 1000000;
      const timespec t{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
      most = std::max(most, static_cast<double>(monotonic_ns() - deadline) / 1e6);
    }
    rounds.push_back(most);
  }
  return rounds;
}

void print_worst(const char* what, std::vector<double> v, bool goal) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return;
  const double median = v[v.size() / 2];
  std::fprintf(stdout, "%-44s %8.3f  %8.3f  %8.3f  %s\n", what, v.front(), median, v.back(),
               !goal                     ? "-"
               : median <= worst_goal_ms ? "<= 0.2 ms: met"
                                         : "<= 0.2 ms: MISSED");
}

std::vector<Row> host_sleeps(int samples) {
  std::vector<Row> rows;
  for (unsigned ms : lengths_ms) {
    Row row{"host clock_nanosleep (relative)", ms, {}};
    for (int i = 0; i < samples_for(ms, samples); ++i) {
      const timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
      const std::int64_t start = monotonic_ns();
      clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
      row.late_ms.push_back(static_cast<double>(monotonic_ns() - start) / 1e6 - ms);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 400;
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return measure_in_terminal(argv[2], std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "--samples") == 0) samples = std::max(3, std::atoi(argv[2]));
  else if (argc != 1) {
    std::fprintf(stderr, "usage: terminal_waits [--samples N]\n");
    return 2;
  }

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("terminal-waits-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string results = (dir / "results").string();
  kitpc::Config config;
  kitpc::apply_option(config, "display", "terminal");
  kitpc::apply_option(config, "board", "sim:" + (dir / "board").string());
  setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);

  std::fprintf(stdout, "delay error in ms (late > 0), %d samples of the short waits\n", samples);
  std::fprintf(stdout, "%-34s %9s  %5s  %8s  %8s  %8s\n", "", "wait", "n", "p50", "p99", "max");
  std::fflush(stdout);
  for (const Row& row : host_sleeps(samples)) print(row);
  std::fflush(stdout);
  const std::vector<double> host_worst_ms = host_worst();

  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1, terminal = -1;
  if (openpty(&master, &terminal, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string(), count = std::to_string(samples);
  const pid_t child = fork();
  if (child == 0) {
    close(master);
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal, fd);
    close(terminal);
    execl(self.c_str(), self.c_str(), "--child", results.c_str(), count.c_str(), nullptr);
    _exit(127);
  }
  close(terminal);
  // Read what the program draws, as a terminal would, until it ends.
  int status = 0;
  char buffer[65536];
  while (waitpid(child, &status, WNOHANG) == 0) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 100) > 0) (void)!read(master, buffer, sizeof buffer);
  }
  close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "terminal_waits: the program in the terminal failed\n");
    return 1;
  }
  std::vector<Row> rows;
  std::ifstream in(results);
  std::string what;
  unsigned ms = 0;
  double late = 0;
  while (in >> what >> ms >> late) {
    const std::string name = "terminal delay, " + what;
    if (rows.empty() || rows.back().what != name || rows.back().ms != ms) rows.push_back({name, ms, {}});
    rows.back().late_ms.push_back(late);
  }
  for (const Row& row : rows) print(row);
  std::vector<double> quiet_worst, printed_worst;
  std::ifstream worst(results + ".worst");
  while (worst >> what >> late) (what == "quiet" ? quiet_worst : printed_worst).push_back(late);
  std::fprintf(stdout, "\nworst of %d waits of 1 ms in ms late, %d rounds: %8s  %8s  %8s  goal\n", worst_samples,
               worst_rounds, "min", "median", "max");
  print_worst("host clock_nanosleep (absolute, no slack)", host_worst_ms, false);
  print_worst("terminal delay(1), quiet", quiet_worst, true);
  print_worst("terminal delay(1), after printing", printed_worst, true);
  std::filesystem::remove_all(dir);
  return 0;
}
