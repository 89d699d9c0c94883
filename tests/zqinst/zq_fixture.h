// The customiser's tests: stand-in executables on drive C of an in-process
// headless machine, and host-side looks at the files.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/the_machine.h"
#include "machine/config.h"
#include "zq_exe.h"

namespace zqtest {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file's modification time in nanoseconds.
inline std::int64_t mtime_ns(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

// Sets the modification time, in nanoseconds as mtime_ns gives it.
inline void set_mtime_ns(const fs::path& path, std::int64_t ns) {
  const struct timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Sets the modification time to a whole even second 40 days ago, as a DOS
// date and time can hold it.
inline void set_old_mtime(const fs::path& path) {
  set_mtime_ns(path, ((static_cast<std::int64_t>(::time(nullptr)) - 40 * 86400) & ~std::int64_t{1}) * 1000000000);
}

// Drive C of the test process's machine: one directory for the whole run
// (the machine is made once), each test naming its own executable in it.
inline const fs::path& drive_c() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "zq-drive-c";
    fs::remove_all(d);
    fs::create_directories(d);
    kitpc::Config config;
    config.display = kitpc::DisplayKind::headless;
    config.drives.push_back({'C', {d.string()}});
    setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
    kitpc::the_machine();
    return d;
  }();
  return dir;
}

}  // namespace zqtest
