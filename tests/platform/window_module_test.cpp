// SDL2 comes with the window module only: a run that is not in a window never
// maps it, and a kit whose module is missing or not its own says so in one
// line where a window is asked for and goes on without it where it is not.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/kit_run.h"

namespace fs = std::filesystem;
using kittest::read_file;

namespace {

#ifdef KIT_HAVE_WINDOW
constexpr std::string_view no_window = "kit: the window display is unavailable: ";
#else
constexpr std::string_view no_window = "kit: this kit was built without the window display";
#endif

// A fresh folder for the dynamic linker's reports, LD_DEBUG_OUTPUT's prefix in it.
struct LdReports {
  fs::path dir = fs::path(testing::TempDir()) / ("window-module-ld-" + std::to_string(getpid()));
  LdReports() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~LdReports() { fs::remove_all(dir); }
  kittest::Environment env() const { return {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", (dir / "ld").string()}}; }
  // What the dynamic linker opened, every process of the run (kit and the
  // program it becomes) together.
  std::string opened() const {
    std::string all;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) all += read_file(e.path());
    return all;
  }
};

std::string opened_headless(const std::string& program) {
  const LdReports reports;
  const kittest::Command r = kittest::kit_command({"--display", "headless", "--until", "0", program}, reports.env());
  EXPECT_EQ(r.exit_code, 124) << r.err;
  return reports.opened();
}

// The same for a run in a terminal of its own (a pseudo-terminal).
std::string opened_in_terminal(const std::string& program) {
  const LdReports reports;
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const auto& [name, value] : reports.env()) setenv(name.c_str(), value.c_str(), 1);
    const std::string kit = (kittest::bin_dir() / "kit").string();
    execl(kit.c_str(), kit.c_str(), "--display", "terminal", "--until", "0", program.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_GT(child, 0);
  char buffer[4096];
  while (child > 0 && read(master, buffer, sizeof buffer) > 0) {}
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 124) << status;
  return reports.opened();
}

// A kit of its own: `kit` in bin/, the programs' library in lib/,
// studenttab in lib/kit/ and the window module there as `module` makes it.
struct KitCopy {
  fs::path top = fs::path(testing::TempDir()) / ("window-module-kit-" + std::to_string(getpid()));
  explicit KitCopy(const std::string& module) {
    fs::remove_all(top);
    fs::create_directories(top / "bin");
    fs::create_directories(top / "lib" / "kit");
    fs::copy_file(kittest::bin_dir() / "kit", top / "bin" / "kit");
    fs::copy_file(kittest::programs_dir() / "studenttab", top / "lib" / "kit" / "studenttab");
    for (const fs::directory_entry& library : fs::directory_iterator(kittest::programs_dir().parent_path()))
      if (library.path().filename().string().starts_with("libkitpc.so"))
        fs::copy(library.path(), top / "lib" / library.path().filename(), fs::copy_options::copy_symlinks);
    if (module == "empty") std::ofstream(top / "lib" / "kit" / "kit_window.so");
    if (module == "foreign") fs::copy_file("/lib/x86_64-linux-gnu/libz.so.1", top / "lib" / "kit" / "kit_window.so");
  }
  ~KitCopy() { fs::remove_all(top); }
  fs::path kit() const { return top / "bin" / "kit"; }
};

}  // namespace

TEST(WindowModule, HeadlessAndTerminalRunsOpenNoSdl) {
  for (const char* program : {"studenttab", "mousepos"}) {
    for (const std::string& opened : {opened_headless(program), opened_in_terminal(program)}) {
      EXPECT_NE(opened.find("libc.so"), std::string::npos) << "LD_DEBUG said nothing for " << program;
      EXPECT_EQ(opened.find("SDL"), std::string::npos) << program;
      EXPECT_EQ(opened.find("kit_window"), std::string::npos) << program;
    }
  }
}

TEST(WindowModule, WithoutItTheWindowIsRefusedInOneLineAndTheAutomaticChoiceGoesOn) {
  for (const char* module : {"missing", "empty", "foreign"}) {
    const KitCopy copy(module);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--display", "window", "studenttab"},
                                                 {"--display", "window", "board"},
                                                 {"--display", "window"}}) {
      const kittest::Command r = kittest::kit_command_at(copy.kit(), args, {{"DISPLAY", ":0"}});
      EXPECT_EQ(r.exit_code, 2) << module << " " << args.back();
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind(no_window, 0), 0u) << r.err;
    }
    // On a desktop without the module, as without a desktop: headless here.
    const kittest::Command r = kittest::kit_command_at(copy.kit(), {"--until", "0", "studenttab"}, {{"DISPLAY", ":0"}});
    EXPECT_EQ(r.exit_code, 124) << module << ": " << r.err;
    EXPECT_EQ(r.err,
              "kit: no window and no terminal: running headless with no script, so studenttab ends at once "
              "(--script FILE plays one)\n")
        << module;
  }
}
