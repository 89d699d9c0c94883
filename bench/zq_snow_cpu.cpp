// The host CPU that zqinst's snow test costs in the window: a busy loop by
// design (it reads and rewrites every word of the text screen until a key
// comes), which should cost no more than the virtual PC's idle polling.
// On an Xvfb server of its own it runs zqinst on a stand-in ZQ.EXE, sends
// the window the keys that open the snow test, and after a second measures
// the CPU (all threads) over a few seconds, beside zqinst waiting in its
// main menu, swmonitor polling without any delay, and a process that only
// sleeps.
//
//   build/bench/zq_snow_cpu [SECONDS]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/xvfb_server.h"
#include "window_measure.h"
#include "zq_exe.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* what;
  std::vector<std::string> args;  // none: a process that only sleeps
  std::vector<std::string> keys;  // sent to the window "kit PROGRAM" after a second
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: zq_snow_cpu [SECONDS]\n");
    return 2;
  }
  if (!kittest::XvfbServer::installed()) {
    std::fprintf(stderr, "zq_snow_cpu: needs Xvfb (apt-get install xvfb)\n");
    return 2;
  }
  const fs::path kit = windowbench::kit_executable();
  const kittest::XvfbServer xvfb;
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "zq_snow_cpu: Xvfb did not start\n");
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("kit-zq-snow-" + std::to_string(getpid()));
  fs::create_directories(dir);
  zqexe::write_executable(dir / "ZQ.EXE");
  const std::string board = "sim:" + (dir / "board").string();
  const std::vector<std::string> zqinst = {"--display",         "window", "--board", board, "--drive",
                                           "C=" + dir.string(), "zqinst"};
  const Case cases[] = {
      {"host: a process asleep in clock_nanosleep", {}, {}},
      {"zqinst waiting in its main menu", zqinst, {}},
      {"zqinst in the snow test (Mode for display, Color)", zqinst, {"m", "c"}},
      {"swmonitor polling the switches", {"--display", "window", "--board", board, "swmonitor"}, {}},
  };
  for (const Case& c : cases) {
    bool keys_sent = true;
    const windowbench::Usage u = windowbench::measure(kit, xvfb.display(), c.args, seconds, [&] {
      if (c.keys.empty()) return;
      keys_sent = windowbench::send_keys(xvfb.display(), "kit " + c.args.back(), c.keys);
      usleep(500000);
    });
    std::printf("%-52s %4.1f s: %.3f s of CPU, %5.2f%% of one core%s\n", c.what, u.wall, u.cpu, 100 * u.cpu / u.wall,
                !u.ok        ? "  (ended early: not measured)"
                : !keys_sent ? "  (no window for the keys: not measured)"
                             : "");
  }
  fs::remove_all(dir);
  return 0;
}
