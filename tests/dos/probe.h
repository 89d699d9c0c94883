// Runs the tests' BIOS probe as `kit` would run a program, with the
// virtual PC's options handed over in the environment, headless, and
// captures what it prints, its exit code and its screen at the end.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dos_fixture.h"
#include "machine/config.h"

namespace probe {

struct Result {
  int exit_code = -1;
  std::string out;     // the probe's own lines
  std::string screen;  // the text screen at the end, without the blanks that end its lines
  std::string error;   // standard error
};

// `options` are the virtual PC's, as pairs of name and value; `script` the
// timed input events.
inline Result run(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& options,
                  const std::string& script = "") {
  static int runs = 0;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("probe-" + std::to_string(++runs));
  std::filesystem::create_directories(dir);
  kitpc::Config config;
  kitpc::apply_option(config, "display", "headless");
  kitpc::apply_option(config, "screen", (dir / "screen.txt").string());
  if (!script.empty()) {
    std::ofstream(dir / "script") << script;
    kitpc::apply_option(config, "script", (dir / "script").string());
  }
  for (const auto& [name, value] : options) kitpc::apply_option(config, name, value);
  const std::string encoded = kitpc::encode_options(config);
  const std::string out_path = (dir / "out").string(), err_path = (dir / "err").string();

  const pid_t child = fork();
  if (child == 0) {
    setenv(kitpc::options_variable, encoded.c_str(), 1);
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(127);
    std::vector<std::string> all = {BIOS_PROBE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Result result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = dostest::read_host(out_path);
  result.error = dostest::read_host(err_path);
  std::istringstream lines(dostest::read_host(dir / "screen.txt"));
  for (std::string l; std::getline(lines, l);) result.screen += l.substr(0, l.find_last_not_of(' ') + 1) + "\n";
  std::filesystem::remove_all(dir);
  return result;
}

// The value of the probe's line `name`, the rest of the line after it.
inline std::string line(const std::string& out, const std::string& name) {
  std::istringstream lines(out);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind(name + " ", 0) == 0) return l.substr(name.size() + 1);
  return "(no " + name + ")";
}

}  // namespace probe
