// How exactly delay() waits in the window: this benchmark is itself a
// program of the virtual PC, run in the window on an Xvfb server of its own.
// For 1, 10 and 100 ms it prints how late the waits ended (median, 99th
// percentile, largest), quietly and with a line printed before each wait,
// beside the host's own clock_nanosleep of the same lengths in the same run.
//
//   build/bench/window_delay [ROUNDS]    (ROUNDS of 100 ms; default 20)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine/config.h"
#include "pc.h"
#include "support/xvfb_server.h"

namespace fs = std::filesystem;

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + t.tv_nsec / 1e6;
}

// How late `wait(ms)` ends, `count` times, each after `before` (untimed).
void report(const char* what, unsigned ms, int count, const std::function<void(unsigned)>& wait,
            const std::function<void(unsigned)>& before = nullptr) {
  std::vector<double> late;
  for (int i = 0; i < count; ++i) {
    if (before) before(ms);
    const double start = now_ms();
    wait(ms);
    late.push_back(now_ms() - start - ms);
  }
  std::sort(late.begin(), late.end());
  const auto at = [&](double q) { return late[std::min(late.size() - 1, std::size_t(q * late.size()))]; };
  std::fprintf(stdout, "%-34s %4u ms x %4d: late by %.3f ms median, %.3f ms p99, %.3f ms at most\n", what, ms, count,
               at(0.5), at(0.99), late.back());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: window_delay [ROUNDS]\n");
    return 2;
  }
  if (!kittest::XvfbServer::installed()) {
    std::fprintf(stderr, "window_delay: needs Xvfb (apt-get install xvfb)\n");
    return 2;
  }
  // The server outlives the window, which closes when the program exits.
  static kittest::XvfbServer* xvfb = new kittest::XvfbServer;
  std::atexit([] { delete xvfb; });
  if (xvfb->display().empty()) {
    std::fprintf(stderr, "window_delay: Xvfb did not start\n");
    return 1;
  }
  const fs::path board = fs::temp_directory_path() / ("kit-window-delay-" + std::to_string(getpid()));
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  kitpc::Config config;
  config.display = kitpc::DisplayKind::window;
  config.board = "sim:" + board.string();
  setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);

  const auto host = [](unsigned ms) {
    const timespec t{0, long(ms) * 1000000};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
  };
  int line = 0;
  const auto print = [&](unsigned ms) {
    gotoxy(1, 1 + line++ % 24);
    cprintf("wait %d of %u ms", line, ms);
  };
  const auto window_delay = [](unsigned n) { delay(n); };
  clrscr();  // the window opens here
  for (const unsigned ms : {1u, 10u, 100u}) {
    const int count = rounds * 100 / int(ms) < 2000 ? rounds * 100 / int(ms) : 2000;
    report("host: clock_nanosleep", ms, count, host);
    report("window: delay", ms, count, window_delay);
    report("window: delay after printing", ms, count, window_delay, print);
  }
  fs::remove(board);
  return 0;
}
