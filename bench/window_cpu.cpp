// The host CPU a program costs in the window while it polls without any
// delay: mousepos reads the mouse as fast as it can loop. Runs mousepos in
// the window on an Xvfb server of its own for a few seconds and prints the
// share of one core that the program used.
//
//   build/bench/window_cpu [SECONDS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/xvfb_server.h"

namespace fs = std::filesystem;

namespace {
double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }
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
  const std::string& display = xvfb.display();
  const std::string until = std::to_string(seconds) + "s";
  const fs::path board = fs::temp_directory_path() / ("kit-window-cpu-" + std::to_string(getpid()));

  const auto start = std::chrono::steady_clock::now();
  const pid_t program = fork();
  if (program == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string board_option = "sim:" + board.string();
    execl(kit.c_str(), "kit", "--display", "window", "--board", board_option.c_str(), "--until", until.c_str(),
          "mousepos", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(program, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove(board);

  const double cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  std::printf("mousepos polling in the window for %.1f s: %.2f s of CPU, %.0f%% of one core\n", wall, cpu,
              100.0 * cpu / wall);
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 124) ? 0 : 1;
}
