// `kit PROGRAM --reset-demo`: the demo machine as on first start. The old
// one is set aside while the new one is made, and put back if that fails,
// so that nothing is lost to a failed reset.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "kit/kit_commands.h"

namespace kitpc {

namespace fs = std::filesystem;

namespace {
// The folders and files directly in `dir`, as the report names them.
std::string contents(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + printable(n);
  return out;
}
}  // namespace

int reset_demo(const ProgramInfo& program, bool yes) {
  const std::string name(program.name);
  const fs::path dir = demo_directory(program);
  const bool there = fs::exists(dir);
  if (there && !yes) {
    if (!isatty(STDIN_FILENO))
      throw UsageError("--reset-demo replaces " + printable(dir.string()) + ": add --yes to do it without asking");
    std::printf("Put %s's demo machine back as on first start, replacing %s (%s)? [y/N] ", name.c_str(),
                printable(dir.string()).c_str(), contents(dir).c_str());
    std::fflush(stdout);
    std::string answer;
    std::getline(std::cin, answer);
    if (answer != "y" && answer != "Y" && answer != "yes") {
      std::printf("kit: %s's demo machine is left as it was\n", name.c_str());
      return 1;
    }
  }
  fs::path aside = dir;
  aside += ".old";
  const std::string replaced = there ? contents(dir) : "";
  if (there) {
    fs::remove_all(aside);
    fs::rename(dir, aside);
  }
  try {
    program.demo_options();
  } catch (...) {
    if (there) {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
      fs::rename(aside, dir, ignored);
    }
    throw;
  }
  if (there) fs::remove_all(aside);
  if (there)
    std::printf("kit: %s's demo machine is as on first start: replaced %s (%s)\n", name.c_str(),
                printable(dir.string()).c_str(), replaced.c_str());
  else
    std::printf("kit: %s's demo machine is made afresh in %s (there was none)\n", name.c_str(),
                printable(dir.string()).c_str());
  return 0;
}

}  // namespace kitpc
