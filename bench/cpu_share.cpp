/*
 * Sums a process's CPU time from /proc, replaces a forked child with the process to measure, and
 * sorts figures into a spread.
 */
#include "cpu_share.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace kitbench {

// Adds the first schedstat field of each live thread, nanoseconds on a CPU; a vanished process
// gives 0.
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

void become_measured(const fs::path& kit, const std::vector<std::string>& args, int seconds) {
  if (args.empty()) {
    const timespec t{seconds + 3, 0};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
    _exit(0);
  }
  std::vector<std::string> all = {"kit"};
  all.insert(all.end(), args.begin(), args.end());
  // Pointers are taken only once the list is full, as growth could move the strings.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(kit.c_str(), argv.data());
  _exit(127);
}

Spread spread(std::vector<double> figures) {
  if (figures.empty()) return {};
  std::sort(figures.begin(), figures.end());
  // An even count takes the upper middle: index 2 of four.
  return {figures.front(), figures[figures.size() / 2], figures.back()};
}

}  // namespace kitbench
