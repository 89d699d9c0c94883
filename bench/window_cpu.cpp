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
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: window_cpu [SECONDS]\n");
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
    const windowbench::Usage u = windowbench::measure(kit, xvfb.display(), c.args, seconds);
    std::printf("%-45s %4.1f s: %.3f s of CPU, %5.2f%% of one core%s\n", c.what, u.wall, u.cpu, 100.0 * u.cpu / u.wall,
                u.ok ? "" : " (ended before its time: not measured)");
    std::fflush(stdout);
    all_ok = all_ok && u.ok;
  }
  fs::remove(board);
  return all_ok ? 0 : 1;
}
