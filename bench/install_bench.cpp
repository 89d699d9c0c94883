// The installer's hard-disk plan on a distribution of 100 MB (2000 small
// files and five of 10 MB, in one directory holding all three disks and
// four below it), headless through `kit install`, beside `cp -r` of the
// same files in the same run; then the same with --memory 64, where every
// large file goes in pieces. Goal: the install at no less than 0.9 of
// cp's speed. The tree is made in a temporary directory and removed after.
//
//   build/bench/install_bench [DIRECTORY]
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/kit_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int small_files = 2000, large_files = 5;
constexpr std::size_t large_size = 10u << 20;

void write_file(const fs::path& path, std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) & 0xFF);
  std::ofstream(path, std::ios::binary) << bytes;
}

// The distribution: the three disks' marker files, the programs the end
// steps start, and the files to copy.
std::uintmax_t make_distribution(const fs::path& root) {
  fs::create_directories(root);
  for (const char* name : {"INSTALL.EXE", "ZQC.EXE", "Q0C.OBJ", "ZQ.EXE", "WHELP.COM", "CFGMOVER.EXE", "ZQHELP.ZQH"})
    write_file(root / name, 1000, 1);
  const char* const dirs[] = {"", "SET1", "SET2", "SET3", "SET4"};
  for (int i = 0; i < small_files; ++i) {
    const fs::path dir = root / dirs[i % 5];
    fs::create_directories(dir);
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    write_file(dir / name, 8192 + static_cast<std::size_t>(i % 32) * 1024, static_cast<unsigned>(i));
  }
  for (int i = 0; i < large_files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "LARGE%d.BIN", i);
    write_file(root / name, large_size, static_cast<unsigned>(i));
  }
  std::uintmax_t total = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double time_cp(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> argv = {"cp", "-r", from.string(), to.string()};
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds_since(start) : -1;
}

// Welcome, source drive A, the hard-disk menu, F9; the final message.
double time_install(const fs::path& from, const fs::path& to, const std::vector<std::string>& extra) {
  fs::remove_all(to);
  fs::create_directories(to);
  std::vector<std::string> args = {"--display", "headless", "--script", (to.parent_path() / "keys").string(),
                                   "--drive",   "A=" + from.string(), "--drive", "C=" + to.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("install");
  std::ofstream(to.parent_path() / "keys") << "1s key Enter\n2s key Enter\n3s key Enter\n4s key F9\n100s key Enter\n";
  const auto start = std::chrono::steady_clock::now();
  const kittest::Command c = kittest::kit_command(args);
  const double took = seconds_since(start);
  if (c.exit_code != 0) {
    std::fprintf(stderr, "install_bench: kit install ended with %d: %s\n", c.exit_code, c.err.c_str());
    return -1;
  }
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kit-install-bench";
  fs::remove_all(base);
  const std::uintmax_t bytes = make_distribution(base / "dist");
  const double mb = static_cast<double>(bytes) / (1 << 20);
  std::printf("distribution: %.1f MB in %d files\n", mb, small_files + large_files + 7);
  std::fflush(stdout);  // before kit_command forks
  time_cp(base / "dist", base / "warm");  // the same page cache for both
  fs::remove_all(base / "warm");
  int missed = 0;
  for (const std::vector<std::string>& memory : {std::vector<std::string>{}, std::vector<std::string>{"--memory", "64"}}) {
    const double install = time_install(base / "dist", base / "hd", memory);
    const double cp = time_cp(base / "dist", base / "copy");
    if (install < 0 || cp < 0) return 1;
    const double ratio = cp / install;
    std::printf("%-14s kit install %6.2f s (%6.1f MB/s)   cp -r %6.2f s (%6.1f MB/s)   speed ratio %.2f  goal 0.9 %s\n",
                memory.empty() ? "memory 512 KB" : "memory 64 KB", install, mb / install, cp, mb / cp, ratio,
                ratio >= 0.9 ? "met" : "MISSED");
    std::fflush(stdout);
    missed += ratio < 0.9;
  }
  fs::remove_all(base);
  return missed ? 3 : 0;
}
