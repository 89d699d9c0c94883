// A headless machine for the installation run in the test process: host
// directories as drives, scripted keys, the installer's drives and symbols
// as the main flow leaves them, and listings of what ended up on a disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/the_machine.h"
#include "description.h"
#include "errct.h"
#include "io.h"
#include "machine/config.h"
#include "questions.h"
#include "symstr.h"
#include "window/window.h"

namespace runtest {

namespace fs = std::filesystem;

inline fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline void write_host(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_host(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::time_t mtime(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// Every file under `root`: its path from there (with '/'), size and bytes.
struct Listed {
  std::uintmax_t size;
  std::string bytes;
  std::time_t mtime;
};
inline std::map<std::string, Listed> listing(const fs::path& root) {
  std::map<std::string, Listed> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().filename() == ".volume") continue;
    files[fs::relative(e.path(), root).generic_string()] = {e.file_size(), read_host(e.path()), mtime(e.path())};
  }
  return files;
}
inline std::vector<std::string> names(const std::map<std::string, Listed>& files) {
  std::vector<std::string> all;
  for (const auto& [name, file] : files) all.push_back(name);
  return all;
}

using Options = std::vector<std::pair<std::string, std::string>>;

// The machine with these options, the script's keys and the installer as
// the main flow has it when a plan starts: the window layer up, the drives
// chosen, the current drive the source, every symbol at its first value,
// the critical-error handler in place.
inline kitpc::Machine& start(const fs::path& dir, const Options& options, const std::string& script, char source,
                             char destination) {
  write_host(dir / "script", script);
  kitpc::Config config;
  kitpc::apply_option(config, "display", "headless");
  kitpc::apply_option(config, "script", (dir / "script").string());
  for (const auto& [name, value] : options) kitpc::apply_option(config, name, value);
  setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
  kitpc::Machine& m = kitpc::the_machine();
  connect_questions();
  EXPECT_EQ(win_init(), 0);
  source_drive = source;
  destination_drive = destination;
  unsigned drives = 0;
  _dos_setdrive(static_cast<unsigned>(source - 'A' + 1), &drives);
  set_initial_values(description_symbols);
  install_critical_error_handler();
  return m;
}

inline std::string exec_option(const std::string& name, const std::string& tool) {
  return name + "=" + (fs::path(KIT_TOOLS_DIR) / tool).string();
}

}  // namespace runtest
