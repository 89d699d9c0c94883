/*
 * Runs the kit program as a child process and turns what it leaves behind into values that tests
 * can compare. Each run gets a fresh folder: standard output and error go to files there, and a
 * scripted headless run adds its log, screen and attribute files. These are read once the child
 * has ended, then split into lines and log entries, which the Run methods search by event word or
 * by 1-based screen position.
 */
#include "support/kit_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kittest {

namespace {
// A final newline adds no empty line, and empty text gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

fs::path fresh_dir() {
  static std::atomic<int> counter{0};
  // The process id keeps test processes running side by side apart, and the counter separates runs
  // within one process. A folder left by an earlier process with the same id is cleared first.
  fs::path dir = fs::temp_directory_path() / ("kit-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Splits a UTF-8 line into its characters.
std::vector<std::string> characters(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three. substr stops at the end
    // of the line, so a character cut short there yields the bytes that remain.
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}
}  // namespace

fs::path bin_dir() { return KIT_BIN_DIR; }
fs::path programs_dir() { return KIT_PROGRAMS_DIR; }

Command kit_command(const std::vector<std::string>& args, const Environment& environment) {
  return kit_command_at(bin_dir() / "kit", args, environment);
}

Command kit_command_at(const fs::path& kit, const std::vector<std::string>& args, const Environment& environment) {
  const fs::path dir = fresh_dir();
  std::vector<std::string> all = {kit.string()};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must not change from here until execv.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = dir / "stdout", err = dir / "stderr";
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen(out.c_str(), "w", stdout);
    std::freopen(err.c_str(), "w", stderr);
    // Cleared before the caller's environment is applied, so the desktop running the tests has no
    // influence but a test can still set DISPLAY itself.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit leaves out the exit handlers and stdio buffers copied
    // from the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Command c;
  // A death by signal is reported the shell's way, as 128 plus its number: 143 for SIGTERM, which
  // is 15.
  c.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  c.out = read_file(out);
  c.err = read_file(err);
  fs::remove_all(dir);
  return c;
}

Run run_kit(const std::string& program, const std::string& script, const std::vector<std::string>& extra) {
  Run run;
  // Not removed here, unlike the folder kit_command_at makes for itself, so the run's files
  // outlast this call.
  run.dir = fresh_dir();
  const fs::path script_file = run.dir / "script", log = run.dir / "log", screen = run.dir / "screen",
                 attrs = run.dir / "attrs";
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before kit starts.
  std::ofstream(script_file) << script;
  std::vector<std::string> args = {"--display", "headless",    "--script", script_file.string(),
                                   "--log",     log.string(),  "--screen", screen.string(),
                                   "--attrs",   attrs.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(program);
  const Command c = kit_command(args);
  run.exit_code = c.exit_code;
  run.stderr_text = c.err;
  run.log = read_log(log);
  run.screen = read_lines(screen);
  run.attrs = read_lines(attrs);
  return run;
}

std::vector<LogLine> read_log(const fs::path& path) {
  std::vector<LogLine> log;
  for (const std::string& line : lines_of(read_file(path))) {
    std::istringstream in(line);
    LogLine l;
    in >> l.time_ms >> l.word;
    std::getline(in, l.args);
    // getline keeps the space that follows the word. Only that one goes, so "120 out 378 01" gives
    // the arguments "378 01" and any further spacing stays.
    if (!l.args.empty() && l.args.front() == ' ') l.args.erase(0, 1);
    log.push_back(l);
  }
  return log;
}

// A file that cannot be opened reads as empty text, so a log or screen that was not written
// becomes an empty list.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> read_lines(const fs::path& path) { return lines_of(read_file(path)); }

std::vector<LogLine> Run::events(const std::string& word) const {
  std::vector<LogLine> out;
  for (const LogLine& l : log)
    if (l.word == word) out.push_back(l);
  return out;
}

std::vector<std::string> Run::outs() const {
  std::vector<std::string> out;
  // Keeps what follows the first space, so "378 01" gives "01". Without a space, npos + 1 wraps to
  // 0 and the whole text is kept.
  for (const LogLine& l : events("out")) out.push_back(l.args.substr(l.args.find(' ') + 1));
  return out;
}

std::string Run::text_at(int x, int y, int length) const {
  if (y < 1 || y > static_cast<int>(screen.size())) return {};
  // Columns count characters, not bytes, so the row is split before indexing. A row that ends
  // early gives a shorter text.
  const auto chars = characters(screen[y - 1]);
  std::string out;
  for (int i = x - 1; i < x - 1 + length && i < static_cast<int>(chars.size()); ++i) out += chars[i];
  return out;
}

int Run::attr_at(int x, int y) const {
  if (y < 1 || y > static_cast<int>(attrs.size())) return -1;
  // Each cell is two hex digits with no separator: column 3 starts at offset 4. Only the row is
  // checked above, so x must lie within it; past the end this throws instead of giving -1.
  return std::stoi(attrs[y - 1].substr((x - 1) * 2, 2), nullptr, 16);
}

}  // namespace kittest
