// Runs a program of the kit exactly as a user would: `kit` with a script
// file in, the log, screen and attribute files out, headless.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kittest {

struct LogLine {
  double time_ms;
  std::string word;
  std::string args;  // the rest of the line
};

struct Run {
  int exit_code = -1;
  std::string stderr_text;
  std::vector<LogLine> log;
  std::vector<std::string> screen;  // 25 lines
  std::vector<std::string> attrs;   // 25 lines of 160 hex digits
  std::filesystem::path dir;        // where the run's files are

  // The lines of the log with this word, e.g. every "out".
  std::vector<LogLine> events(const std::string& word) const;
  // The values written by the "out" lines, in order.
  std::vector<std::string> outs() const;
  // The text at 1-based column x, row y, `length` characters (UTF-8 aware).
  std::string text_at(int x, int y, int length) const;
  // The attribute byte at 1-based column x, row y.
  int attr_at(int x, int y) const;
};

// `kit --display headless --script S --log L --screen F --attrs A [extra] PROGRAM`.
Run run_kit(const std::string& program, const std::string& script, const std::vector<std::string>& extra = {});
// A log file as run_kit reads it, a file's lines, and its bytes (none when
// it cannot be read).
std::vector<LogLine> read_log(const std::filesystem::path& path);
std::vector<std::string> read_lines(const std::filesystem::path& path);
std::string read_file(const std::filesystem::path& path);
// (name, value) pairs set in the environment of a process started.
using Environment = std::vector<std::pair<std::string, std::string>>;
// `kit ARGS...` with standard output and error captured, on no desktop
// (DISPLAY and WAYLAND_DISPLAY unset), then with `environment` set in its
// process.
struct Command {
  int exit_code = -1;
  std::string out, err;
};
Command kit_command(const std::vector<std::string>& args, const Environment& environment = {});
// The same with the kit at `kit` (a copy of the build's, say).
Command kit_command_at(const std::filesystem::path& kit, const std::vector<std::string>& args,
                       const Environment& environment = {});

// The build's bin/ (kit) and lib/kit/ (the programs).
std::filesystem::path bin_dir();
std::filesystem::path programs_dir();

}  // namespace kittest
