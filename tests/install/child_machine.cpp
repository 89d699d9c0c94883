/*
 * Forks a child that runs one piece of the installer on its own emulated PC and turns what that PC
 * leaves behind into a kittest::Run. The options travel to the child as one encoded string in an
 * environment variable, and the script, log, screen and attributes are files in a directory made
 * for this run. The parent waits for the child to end before it reads them, because the child's
 * machine writes on its way out.
 */
#include "install/child_machine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/config.h"
#include "questions.h"

namespace fs = std::filesystem;

namespace installtest {

namespace {
// A file that was not written gives an empty list, not an error; binary mode keeps carriage
// returns in their lines.
std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

fs::path fresh_dir() {
  static int counter = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("child-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string with_run_dir(std::string script, const fs::path& dir) {
  for (std::size_t at = script.find("@/"); at != std::string::npos; at = script.find("@/", at))
    script.replace(at, 2, dir.string() + "/");
  return script;
}
}  // namespace

kittest::Run run_in_child(const Options& options, const std::string& script, const std::function<int()>& body) {
  kittest::Run run;
  run.dir = fresh_dir();
  const fs::path script_file = run.dir / "script", log = run.dir / "log", screen = run.dir / "screen",
                 attrs = run.dir / "attrs";
  std::ofstream(script_file) << with_run_dir(script, run.dir);
  kitpc::Config config;
  for (const auto& [name, value] : Options{{"display", "headless"},
                                           {"script", script_file.string()},
                                           {"log", log.string()},
                                           {"screen", screen.string()},
                                           {"attrs", attrs.string()}})
    kitpc::apply_option(config, name, value);
  for (const auto& [name, value] : options) kitpc::apply_option(config, name, value);
  const std::string encoded = kitpc::encode_options(config);
  // Text still buffered at the fork would be in both processes, and the child's exit would print
  // it a second time.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setenv(kitpc::options_variable, encoded.c_str(), 1);
    connect_questions();
    int code = 99;
    try {
      code = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "child: an exception that is not std::exception\n");
    }
    std::exit(code);  // the machine writes its files on the way out
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal reports 128 plus its number, so an abort (6) gives 134.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  for (const std::string& line : lines_of(log)) {
    std::istringstream in(line);
    kittest::LogLine l;
    in >> l.time_ms >> l.word;
    std::getline(in, l.args);
    // After the word, the rest of "120 key a" is " a"; the separating space goes and further
    // spaces stay.
    if (!l.args.empty() && l.args.front() == ' ') l.args.erase(0, 1);
    run.log.push_back(l);
  }
  run.screen = lines_of(screen);
  run.attrs = lines_of(attrs);
  return run;
}

kittest::Run snap(const kittest::Run& run, const std::string& name) {
  kittest::Run shot;
  shot.screen = lines_of(run.dir / name);
  return shot;
}

}  // namespace installtest
