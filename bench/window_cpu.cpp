// The host CPU a program costs in the window while it waits or polls, and
// that of `kit board` while nothing changes. Each case runs in the window on
// an Xvfb server of its own; after a second to start, its CPU over a few
// seconds is measured (all its threads) as the share of one core, in
// several rounds taken in turns with a process that only sleeps in
// clock_nanosleep, the host's own figure. Each row prints the smallest,
// the middle and the largest round, and the goal, MISSED where the middle
// round misses it.
//
//   build/bench/window_cpu [SECONDS [ROUNDS]]    (default 3 s, 5 rounds)
//
// The cases: step2ph waits in delay(5000) between its steps; dcmotorkey
// waits in getch for a key; mousepos and swmonitor poll without any delay;
// `kit board` shows a board that nobody changes. Audio is the host's: where
// there is no sound card the window runs without; SDL_AUDIODRIVER=dummy
// measures it with an audio device (one thread woken every 12 ms).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/xvfb_server.h"
#include "window_measure.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (seconds <= 0 || rounds <= 0 || argc > 3) {
    std::fprintf(stderr, "usage: window_cpu [SECONDS [ROUNDS]]\n");
    return 2;
  }
  if (!kittest::XvfbServer::installed()) {
    std::fprintf(stderr, "window_cpu: needs Xvfb (apt-get install xvfb)\n");
    return 2;
  }
  const fs::path kit = windowbench::kit_executable();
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
    double goal_percent;  // 0: none
  };
  const Case cases[] = {
      {"host: a process asleep in clock_nanosleep", {}, 0},
      {"step2ph waiting in delay", program("step2ph"), 0.2},
      {"dcmotorkey waiting in getch", program("dcmotorkey"), 0.2},
      {"mousepos polling the mouse", program("mousepos"), 0.3},
      {"swmonitor polling the switches", program("swmonitor"), 0.3},
      {"kit board, nothing changing", {"--display", "window", "--board", board_option, "board"}, 0},
  };
  constexpr int case_count = sizeof cases / sizeof cases[0];
  std::vector<std::vector<double>> percent(case_count);
  bool all_ok = true;
  std::printf("share of one core over %d s, %d rounds in turns\n", seconds, rounds);
  std::fflush(stdout);
  for (int round = 0; round < rounds; ++round)
    for (int i = 0; i < case_count; ++i) {
      fs::remove(board);  // each case on a board of its own, at rest
      const windowbench::Usage u = windowbench::measure(kit, xvfb.display(), cases[i].args, seconds);
      if (!u.ok) {
        std::fprintf(stderr, "window_cpu: %s ended before its time: not measured\n", cases[i].what);
        all_ok = false;
        continue;
      }
      percent[std::size_t(i)].push_back(100.0 * u.cpu / u.wall);
    }
  std::printf("%-45s %8s %8s %8s   %s\n", "", "min", "median", "max", "goal");
  for (int i = 0; i < case_count; ++i) {
    const kitbench::Spread s = kitbench::spread(percent[std::size_t(i)]);
    std::string goal = "-";
    if (cases[i].goal_percent > 0) {
      char text[64];
      std::snprintf(text, sizeof text, "<= %.1f%%%s", cases[i].goal_percent,
                    s.median <= cases[i].goal_percent ? ": met" : ": MISSED");
      goal = text;
    }
    std::printf("%-45s %7.2f%% %7.2f%% %7.2f%%   %s\n", cases[i].what, s.min, s.median, s.max, goal.c_str());
  }
  fs::remove(board);
  return all_ok ? 0 : 1;
}
