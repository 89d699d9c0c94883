// Copying a tree of files through the DOS layer as the installer does (a
// directory search, open, read in 31744-byte pieces, create, write, the
// date and time set from the source, close) against the same calls on the
// host (the goal: at least 0.95 of their speed) and `cp -r` of the same
// tree, in turns in the same run; min/median/max of the rounds. The tree is
// made here, 100 MB of a few large files and many small ones, in a
// temporary directory removed at the end.
//
//   build-release/bench/dos_copy [ROUNDS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "api/the_machine.h"
#include "dos_tree_copy.h"
#include "io.h"

namespace fs = std::filesystem;

namespace {

constexpr int large_files = 4;
constexpr std::size_t large_bytes = 20u << 20;
constexpr int small_dirs = 40, small_per_dir = 50;  // about 20 MB in 2000 files of 1 to 20 KB

void write_random(const fs::path& path, std::size_t bytes, std::mt19937_64& random) {
  std::vector<std::uint64_t> words((bytes + 7) / 8);
  for (auto& w : words) w = random();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(bytes));
}

std::size_t make_tree(const fs::path& root) {
  std::mt19937_64 random(1987);
  std::size_t total = 0;
  fs::create_directories(root / "BIG");
  for (int i = 0; i < large_files; ++i) {
    write_random(root / "BIG" / ("PART" + std::to_string(i) + ".ARC"), large_bytes, random);
    total += large_bytes;
  }
  std::uniform_int_distribution<std::size_t> size(1024, 20 * 1024);
  for (int d = 0; d < small_dirs; ++d) {
    const fs::path dir = root / "SRC" / ("DIR" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < small_per_dir; ++f) {
      const std::size_t bytes = size(random);
      write_random(dir / ("FILE" + std::to_string(f) + ".C"), bytes, random);
      total += bytes;
    }
  }
  return total;
}

// The same copy on the host's own calls, by path, with the same pieces: what
// the DOS layer adds lies between this and the DOS figure.
bool host_copy_tree(const fs::path& from, const fs::path& to) {
  static char buffer[bench::dos_copy_piece];
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_directory()) {
      if (::mkdir(target.c_str(), 0777) != 0 || !host_copy_tree(entry.path(), target)) return false;
      continue;
    }
    const int in = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (in < 0 || out < 0) return false;
    for (ssize_t n; (n = ::read(in, buffer, bench::dos_copy_piece)) > 0;)
      if (::write(out, buffer, static_cast<std::size_t>(n)) != n) return false;
    struct stat st {};
    ::fstat(in, &st);
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::futimens(out, times);
    ::close(in);
    ::close(out);
  }
  return true;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `cp -r from to`, timed from start to its end.
double time_cp(const fs::path& from, const fs::path& to) {
  const std::string a = from.string(), b = to.string();
  char* argv[] = {const_cast<char*>("cp"), const_cast<char*>("-r"), const_cast<char*>(a.c_str()),
                  const_cast<char*>(b.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, "cp", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds_since(start) : -1;
}

void empty(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;  // default 5
  std::string made = (fs::temp_directory_path() / "kit-dos-copy-XXXXXX").string();
  if (!mkdtemp(made.data())) {
    std::perror("dos_copy: mkdtemp");
    return 1;
  }
  const fs::path base = made, source = base / "src", dos_target = base / "dos", cp_target = base / "cp";
  fs::create_directories(dos_target);
  std::printf("making the tree...\n");
  const std::size_t bytes = make_tree(source);
  std::printf("tree: %.1f MB in %d files\n", bytes / 1e6, large_files + small_dirs * small_per_dir);

  kitpc::Config config;
  kitpc::apply_option(config, "display", "headless");
  kitpc::apply_option(config, "until", "1000000s");
  kitpc::apply_option(config, "drive", "C=" + source.string());
  kitpc::apply_option(config, "drive", "D=" + dos_target.string());
  setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
  kitpc::the_machine();

  // A first copy of each warms the host's caches; then they take turns,
  // each round in another order, each after the same removal of the last copy.
  time_cp(source, cp_target);
  fs::remove_all(cp_target);
  bench::dos_copy_tree("C:", "D:");
  empty(dos_target);
  std::vector<double> dos_times, cp_times, host_times;
  bool ok = true;
  for (int round = 0; round < rounds && ok; ++round) {
    for (int turn = 0; turn < 3 && ok; ++turn) {
      const auto start = std::chrono::steady_clock::now();
      switch ((round + turn) % 3) {
        case 0:
          ok = bench::dos_copy_tree("C:", "D:");
          dos_times.push_back(seconds_since(start));
          empty(dos_target);
          break;
        case 1:
          fs::create_directory(cp_target);
          ok = host_copy_tree(source, cp_target);
          host_times.push_back(seconds_since(start));
          fs::remove_all(cp_target);
          break;
        case 2:
          cp_times.push_back(time_cp(source, cp_target));
          ok = cp_times.back() > 0;
          fs::remove_all(cp_target);
          break;
      }
    }
    if (ok)
      std::printf("round %d: DOS layer %.3f s, host read/write %.3f s, cp -r %.3f s\n", round + 1, dos_times.back(),
                  host_times.back(), cp_times.back());
  }
  fs::remove_all(base);
  if (!ok) return 1;
  const double mb = bytes / 1e6;
  const auto line = [&](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("  %-32s %.3f / %.3f / %.3f s  (median %.0f MB/s)\n", what, v.front(), v[v.size() / 2], v.back(),
                mb / v[v.size() / 2]);
  };
  std::printf("min / median / max of %d rounds:\n", rounds);
  line("through DOS", dos_times);
  line("host read/write, the same calls", host_times);
  line("cp -r", cp_times);
  const double ratio = median(host_times) / median(dos_times);
  std::printf("DOS layer at %.2f of the host read/write loop's speed (%.2f of cp -r's): goal 0.95 %s\n", ratio,
              median(cp_times) / median(dos_times), ratio >= 0.95 ? "met" : "MISSED");
  return ratio >= 0.95 ? 0 : 3;
}
