// What a student's own exercise costs before it starts when it has not
// changed since it was built: `kit myled` (a copy of ledswitch in a
// temporary home) stopped at virtual time 0, beside the same run of the
// kit's own ledswitch and a bare `kit --version`, in the same run; and, for
// scale, a run after an edit, which compiles it again. Goal: under 50 ms
// before the unchanged exercise starts, which its whole run bounds.
//   exercise_rebuild [ROUNDS]   (default 21; the median of each is shown)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_quietly.h"
#include "support/kit_run.h"

namespace fs = std::filesystem;

namespace {

// The median wall time of `rounds` runs, in milliseconds; `before` runs
// ahead of each, untimed.
template <typename Before = void (*)()>
double median_ms(
    int rounds, const std::vector<std::string>& args, int expected, Before before = [] {}) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    before();
    const auto start = std::chrono::steady_clock::now();
    const int code = kitbench::run_quietly(args);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (code != expected) {
      std::fprintf(stderr, "exercise_rebuild: %s ... %s: exit code %d, not %d\n", args[0].c_str(), args.back().c_str(),
                   code, expected);
      std::exit(1);
    }
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const fs::path home = fs::temp_directory_path() / ("exercise-rebuild-" + std::to_string(getpid()));
  fs::create_directories(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  setenv("KIT_LAB_SETTINGS", (home / "lab.conf").c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::string kit = (kittest::bin_dir() / "kit").string();
  const fs::path source = home / "kit-exercises" / "myled.cpp";
  if (kitbench::run_quietly({kit, "new", "myled", "--from", "ledswitch"}) != 0 ||
      kitbench::run_quietly({kit, "--display", "headless", "--until", "0", "myled"}) != 124) {
    std::fprintf(stderr, "exercise_rebuild: cannot make and build the exercise myled\n");
    return 1;
  }
  const auto headless = [&](const char* program) {
    return std::vector<std::string>{kit, "--display", "headless", "--until", "0", program};
  };
  const double version = median_ms(rounds, {kit, "--version"}, 0);
  const double kit_program = median_ms(rounds, headless("ledswitch"), 124);
  const double unchanged = median_ms(rounds, headless("myled"), 124);
  // An edit: the source's time moves on, so the exercise is compiled again.
  const double edited =
      median_ms(std::min(rounds, 5), headless("myled"), 124, [&] { std::ofstream(source, std::ios::app) << "\n"; });
  fs::remove_all(home);

  const double overhead = unchanged - kit_program;
  std::printf("median of %d runs (an edited one: of %d), milliseconds of wall time\n", rounds, std::min(rounds, 5));
  std::printf("  %-58s %8.2f\n", "kit --version (the launcher alone)", version);
  std::printf("  %-58s %8.2f\n", "kit --display headless --until 0 ledswitch (the kit's own)", kit_program);
  std::printf("  %-58s %8.2f\n", "kit --display headless --until 0 myled (unchanged)", unchanged);
  std::printf("  %-58s %8.2f\n", "the same after an edit (compiled again)", edited);
  // The whole run bounds what comes before the program starts; the
  // difference from ledswitch's run is the exercise's own share (within the
  // machine's noise).
  std::printf(
      "an unchanged exercise: %.2f ms from kit's start to the program's end, %.2f ms more than the kit's\n"
      "own program: goal under 50 ms before it starts, %s\n",
      unchanged, overhead, unchanged < 50 ? "met" : "MISSED");
  return 0;
}
