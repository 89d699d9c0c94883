// The machine of the description's tests: headless, four drives over host
// directories of the test's own (A: and B: floppies, C: and D: hard disks),
// C:\ current at the start; and helpers to fill and clear them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "api/the_machine.h"
#include "questions.h"
#include "io.h"
#include "machine/config.h"

namespace desctest {

namespace fs = std::filesystem;

inline fs::path drive_dir(char letter) {
  return fs::temp_directory_path() / "install-desc" / std::string(1, static_cast<char>(letter - 'A' + 'a'));
}

// The machine, made once per process; every drive emptied, C:\ current.
inline void fresh_drives() {
  static const bool made = [] {
    kitpc::Config config;
    kitpc::apply_option(config, "display", "headless");
    kitpc::apply_option(config, "floppies", "2");
    kitpc::apply_option(config, "cd", "C:\\");
    for (const char letter : {'A', 'B', 'C', 'D'}) {
      fs::create_directories(drive_dir(letter));
      kitpc::apply_option(config, "drive", std::string(1, letter) + "=" + drive_dir(letter).string());
    }
    setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
    kitpc::the_machine();
    connect_questions();
    return true;
  }();
  ASSERT_TRUE(made);
  // Emptied, not made again: the drive stays on the directory it was given.
  for (const char letter : {'A', 'B', 'C', 'D'})
    for (const fs::directory_entry& entry : fs::directory_iterator(drive_dir(letter))) fs::remove_all(entry.path());
  unsigned drives = 0;
  _dos_setdrive(3, &drives);
  _dos_chdir("C:\\");
  _dos_chdir("D:\\");
}

// A host file at `path` (relative to the drive's directory, '/' between).
inline void put_file(char letter, const std::string& path, const std::string& contents = "x") {
  const fs::path file = drive_dir(letter) / path;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

inline std::string read_host(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `body` under a recovery point: whether it came through.
template <typename Body>
bool comes_through(Body&& body) {
  return attempt(module_verdir, __LINE__, std::forward<Body>(body));
}

}  // namespace desctest
