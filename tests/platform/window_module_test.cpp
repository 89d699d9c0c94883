// SDL2 comes with the window module only: a run that is not in a window never
// maps it, and a kit whose module is missing or not its own says so in one
// line where a window is asked for and goes on without it where it is not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/kit_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

#ifdef KIT_HAVE_WINDOW
constexpr std::string_view no_window = "kit: the window display is unavailable: ";
#else
constexpr std::string_view no_window = "kit: this kit was built without the window display";
#endif

struct Result {
  int exit_code = -1;
  std::string err;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `kit` at `kit` with `args`, input from /dev/null, and the environment
// changed by `env` ("NAME=VALUE" set, "NAME" removed).
Result run(const fs::path& kit, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const fs::path err = fs::path(testing::TempDir()) / ("window-module-err-" + std::to_string(getpid()));
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e, name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const std::string& change : env) changed |= change.substr(0, change.find('=')) == name;
    if (!changed) environment.push_back(entry);
  }
  for (const std::string& change : env)
    if (change.find('=') != std::string::npos) environment.push_back(change);
  std::vector<std::string> all = {kit.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : all) argv.push_back(a.data());
  for (std::string& e : environment) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  Result r;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.err = read_file(err);
  fs::remove(err);
  return r;
}

// What the dynamic linker opened for a run, from LD_DEBUG=files, every
// process of it (kit and the program it becomes) together.
std::string libraries_opened(const std::vector<std::string>& args) {
  const fs::path dir = fs::path(testing::TempDir()) / ("window-module-ld-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const Result r = run(kittest::bin_dir() / "kit", args,
                       {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (dir / "ld").string(), "DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(r.exit_code, 124) << r.err;
  std::string opened;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) opened += read_file(e.path());
  fs::remove_all(dir);
  return opened;
}

// A kit of its own: `kit` and studenttab in bin/, and lib/ as `module` makes it.
struct KitCopy {
  fs::path top = fs::path(testing::TempDir()) / ("window-module-kit-" + std::to_string(getpid()));
  explicit KitCopy(const std::string& module) {
    fs::remove_all(top);
    fs::create_directories(top / "bin");
    fs::create_directories(top / "lib");
    for (const char* name : {"kit", "studenttab"}) fs::copy_file(kittest::bin_dir() / name, top / "bin" / name);
    if (module == "empty") std::ofstream(top / "lib" / "kit_window.so");
    if (module == "foreign") fs::copy_file("/lib/x86_64-linux-gnu/libz.so.1", top / "lib" / "kit_window.so");
  }
  ~KitCopy() { fs::remove_all(top); }
  fs::path kit() const { return top / "bin" / "kit"; }
};

}  // namespace

TEST(WindowModule, HeadlessRunsOpenNoSdl) {
  for (const char* program : {"studenttab", "mousepos"}) {
    const std::string opened = libraries_opened({"--display", "headless", "--until", "0", program});
    EXPECT_NE(opened.find("libc.so"), std::string::npos) << "LD_DEBUG said nothing for " << program;
    EXPECT_EQ(opened.find("SDL"), std::string::npos) << program;
    EXPECT_EQ(opened.find("kit_window"), std::string::npos) << program;
  }
}

TEST(WindowModule, WithoutItTheWindowIsRefusedInOneLineAndTheAutomaticChoiceGoesOn) {
  for (const char* module : {"missing", "empty", "foreign"}) {
    const KitCopy copy(module);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--display", "window", "studenttab"}, {"--display", "window", "board"},
          {"--display", "window"}}) {
      const Result r = run(copy.kit(), args, {"DISPLAY=:0"});
      EXPECT_EQ(r.exit_code, 2) << module << " " << args.back();
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind(no_window, 0), 0u) << r.err;
    }
    // On a desktop without the module, as without a desktop: headless here.
    const Result r = run(copy.kit(), {"--until", "0", "studenttab"}, {"DISPLAY=:0"});
    EXPECT_EQ(r.exit_code, 124) << module << ": " << r.err;
    EXPECT_EQ(r.err, "") << module;
  }
}
