// The installer's hard-disk plan headless through `kit install`, beside a
// host program that makes the installer's own calls and beside `cp -r`,
// in turns in the same run:
//  (a) a distribution of 246 MB (2000 small files and five of 40 MB, in one
//      directory holding all three disks and four below it), with the
//      default 512 KB of DOS memory and with --memory 64;
//  (b) the demo distribution from its three disk directories, with the
//      demo machine's three stand-in programs for the end steps.
// Goals: (a) at least 0.9 of the same-calls host program's speed; (b) no
// more than three times as long as `cp -r` of the three disks. Figures are
// min/median/max of the rounds. Everything is made in a temporary
// directory removed at the end.
//
//   build/bench/install_bench [ROUNDS]   (default 5)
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
#include <string>
#include <vector>

#include "support/kit_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int small_files = 2000, large_files = 5;
constexpr std::size_t large_size = 40u << 20;
constexpr std::size_t transfer_piece = 31744;  // the installer's pieces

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

// `cp -r` of each source into `to`, timed from the first start to the last end.
double time_cp(const std::vector<fs::path>& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  const auto start = std::chrono::steady_clock::now();
  for (const fs::path& source : from) {
    std::vector<std::string> argv = {"cp", "-r", source.string(), (to / source.filename()).string()};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  }
  return seconds_since(start);
}

// The installer's own calls on the host: every file of the distribution,
// read in pieces of 31744 bytes into batches of `batch` bytes; each part in
// a batch written in the same pieces to NAME.$$$ in to/ZQ, its date set,
// and, once whole, renamed to its name.
struct PendingPart {
  fs::path source;
  std::string name;
  std::size_t offset = 0, count = 0;
  bool last = false;
  timespec date{};
};

bool write_batch(const fs::path& dir, std::vector<PendingPart>& parts, const std::vector<char>& memory) {
  std::size_t at = 0;
  for (const PendingPart& p : parts) {
    const fs::path temporary = dir / (p.name.substr(0, p.name.find('.')) + ".$$$");
    const int out = p.offset == 0 ? ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                                  : ::open(temporary.c_str(), O_RDWR | O_CLOEXEC);
    if (out < 0 || ::lseek(out, static_cast<off_t>(p.offset), SEEK_SET) < 0) return false;
    for (std::size_t done = 0; done < p.count; done += transfer_piece) {
      const std::size_t n = std::min(transfer_piece, p.count - done);
      if (::write(out, memory.data() + at + done, n) != static_cast<ssize_t>(n)) return false;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, p.date};
    ::futimens(out, times);
    ::close(out);
    if (p.last && ::rename(temporary.c_str(), (dir / p.name).c_str()) != 0) return false;
    at += p.count;
  }
  parts.clear();
  return true;
}

double time_same_calls(const fs::path& from, const fs::path& to, std::size_t batch) {
  fs::remove_all(to);
  const auto start = std::chrono::steady_clock::now();
  const fs::path dir = to / "ZQ";
  if (::mkdir(to.c_str(), 0777) != 0 || ::mkdir(dir.c_str(), 0777) != 0) return -1;
  std::vector<char> memory(batch);
  std::vector<PendingPart> parts;
  std::size_t used = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    const int in = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) return -1;
    std::size_t offset = 0;
    for (bool last = false; !last;) {
      if (used == batch) {
        if (!write_batch(dir, parts, memory)) return -1;
        used = 0;
      }
      const std::size_t room = batch - used, left = static_cast<std::size_t>(st.st_size) - offset;
      const std::size_t count = std::min(room, left);
      for (std::size_t done = 0; done < count; done += transfer_piece) {
        const std::size_t n = std::min(transfer_piece, count - done);
        if (::read(in, memory.data() + used + done, n) != static_cast<ssize_t>(n)) return -1;
      }
      last = offset + count == static_cast<std::size_t>(st.st_size);
      parts.push_back({e.path(), e.path().filename().string(), offset, count, last, st.st_mtim});
      used += count;
      offset += count;
    }
    ::close(in);
  }
  if (!write_batch(dir, parts, memory)) return -1;
  return seconds_since(start);
}

// `kit install` headless with this script; how long it took, -1 when it failed.
double time_install(const std::vector<std::string>& drives, const fs::path& to, const std::string& script,
                    const std::vector<std::string>& extra) {
  fs::remove_all(to);
  fs::create_directories(to);
  const fs::path keys = to.parent_path() / "keys";
  std::ofstream(keys) << script;
  std::vector<std::string> args = {"--display", "headless", "--script", keys.string(), "--drive", "C=" + to.string()};
  args.insert(args.end(), drives.begin(), drives.end());
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("install");
  const auto start = std::chrono::steady_clock::now();
  const kittest::Command c = kittest::kit_command(args);
  const double took = seconds_since(start);
  if (c.exit_code != 0) {
    std::fprintf(stderr, "install_bench: kit install ended with %d: %s\n", c.exit_code, c.err.c_str());
    return -1;
  }
  return took;
}

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

void print(const char* what, const std::vector<double>& times, double mb) {
  const Spread s = spread(times);
  std::printf("  %-28s %7.4f / %7.4f / %7.4f s  (median %6.1f MB/s)\n", what, s.min, s.median, s.max, mb / s.median);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("usage: install_bench [ROUNDS]   (default 5)\n");
    return 0;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string made = (fs::temp_directory_path() / "kit-install-bench-XXXXXX").string();
  if (!mkdtemp(made.data())) {
    std::perror("install_bench: mkdtemp");
    return 1;
  }
  const fs::path base = made;
  const std::uintmax_t bytes = make_distribution(base / "dist");
  const double mb = static_cast<double>(bytes) / (1 << 20);
  std::printf("distribution: %.1f MB in %d files; min / median / max of %d rounds\n", mb, small_files + large_files + 7,
              rounds);
  std::fflush(stdout);                      // before kit_command forks
  time_cp({base / "dist"}, base / "warm");  // the same page cache for all
  fs::remove_all(base / "warm");
  const std::string plan = "1s key Enter\n2s key Enter\n3s key Enter\n4s key F9\n100s key Enter\n";
  int missed = 0;
  bool ok = true;
  for (const std::size_t memory_kb : {512u, 64u}) {
    const std::vector<std::string> extra =
        memory_kb == 512 ? std::vector<std::string>{} : std::vector<std::string>{"--memory", "64"};
    std::vector<double> kit, host, cp;
    // Each round in another order, each after the same removal of the last
    // copy, so that no one of the three always follows another.
    for (int round = 0; round < rounds && ok; ++round) {
      for (int turn = 0; turn < 3; ++turn) {
        switch ((round + turn) % 3) {
          case 0:
            kit.push_back(time_install({"--drive", "A=" + (base / "dist").string()}, base / "out", plan, extra));
            break;
          case 1: host.push_back(time_same_calls(base / "dist", base / "out", memory_kb * 1024)); break;
          case 2: cp.push_back(time_cp({base / "dist"}, base / "out")); break;
        }
        fs::remove_all(base / "out");
      }
      ok = kit.back() > 0 && host.back() > 0 && cp.back() > 0;
    }
    if (!ok) break;
    const double ratio = spread(host).median / spread(kit).median;
    std::printf("memory %u KB:\n", static_cast<unsigned>(memory_kb));
    print("kit install", kit, mb);
    print("host program, same calls", host, mb);
    print("cp -r", cp, mb);
    std::printf("  install at %.2f of the same-calls host program's speed (%.2f of cp -r's): goal 0.90 %s\n", ratio,
                spread(cp).median / spread(kit).median, ratio >= 0.9 ? "met" : "MISSED");
    std::fflush(stdout);
    missed += ratio < 0.9;
  }

  // (b) The demo distribution's three disks, as the build lays them out.
  const fs::path demo = kittest::bin_dir().parent_path() / "share" / "kit" / "demo" / "install";
  const fs::path stand_ins = kittest::bin_dir().parent_path() / "lib" / "kit" / "demo";
  if (ok && !fs::exists(demo / "disk1")) {
    std::printf("demo install: skipped, no %s (build the kit first)\n", (demo / "disk1").c_str());
  } else if (ok) {
    const std::vector<fs::path> disks = {demo / "disk1", demo / "disk2", demo / "disk3"};
    const std::vector<std::string> drives = {
        "--drive", "A=" + disks[0].string() + "," + disks[1].string() + "," + disks[2].string(),
        "--exec",  "UNPACK.COM=" + (stand_ins / "unpack").string(),
        "--exec",  "WHELP.COM=" + (stand_ins / "whelp").string(),
        "--exec",  "CFGMOVER.EXE=" + (stand_ins / "cfgmover").string()};
    const std::string script =
        "1s key Enter\n2s key Enter\n+100ms key Enter\n+100ms key F9\n"
        "20s swap A\n21s key Enter\n40s swap A\n41s key Enter\n60s key Enter\n";
    std::vector<double> kit, cp;
    double demo_mb = 0;
    for (const fs::path& d : disks)
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(d))
        if (e.is_regular_file()) demo_mb += static_cast<double>(e.file_size()) / (1 << 20);
    for (int round = 0; round < rounds && ok; ++round) {
      kit.push_back(time_install(drives, base / "out", script, {}));
      cp.push_back(time_cp(disks, base / "out"));
      ok = kit.back() > 0 && cp.back() > 0;
    }
    if (ok) {
      const double times = spread(kit).median / spread(cp).median;
      std::printf("demo distribution from its three disk directories, with the three stand-ins:\n");
      print("kit install", kit, demo_mb);
      print("cp -r of the three disks", cp, demo_mb);
      std::printf("  install takes %.1f times as long as cp -r: goal 3.0 %s\n", times, times <= 3.0 ? "met" : "MISSED");
      missed += times > 3.0;
    }
  }
  fs::remove_all(base);
  if (!ok) return 1;
  return missed ? 3 : 0;
}
