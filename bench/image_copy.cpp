// Files taken off FAT disk images. (a) A 1.44 MB floppy image's files,
// copied out through DOS on the headless machine (a directory search, open,
// reads of 31744 bytes, create, writes, close) to a host directory, beside
// `mcopy -s -i IMAGE ::* DIR` doing the same; (b) the demo distribution
// installed from its three disk images with the installer's hard-disk plan
// through `kit install`, beside mcopy copying the same three disks' files.
// In turns, in the same run; medians of the rounds. Goal: at least mcopy's
// speed. Everything is made in a temporary directory removed at the end.
//
//   build/bench/image_copy [ROUNDS]
#include <fcntl.h>
#include <spawn.h>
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
#include "support/kit_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A program run to its end with stdout and stderr discarded; false when it
// failed.
bool run(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void write_random(const fs::path& path, std::size_t bytes, std::mt19937_64& random) {
  std::string data(bytes, '\0');
  for (char& c : data) c = static_cast<char>(random());
  std::ofstream(path, std::ios::binary) << data;
}

// A tree of about 1.3 MB: two large files and 72 of 1 to 16 KB in the root
// and three directories, the shape of a distribution floppy.
std::size_t make_tree(const fs::path& root) {
  std::mt19937_64 random(1991);
  std::size_t total = 0;
  fs::create_directories(root);
  for (const char* name : {"PACKAGE1.ARC", "PACKAGE2.ARC"}) {
    write_random(root / name, 300 * 1024, random);
    total += 300 * 1024;
  }
  std::uniform_int_distribution<std::size_t> size(1024, 16 * 1024);
  const char* const dirs[] = {"", "INCLUDE", "LIB", "EXAMPLES"};
  for (int i = 0; i < 72; ++i) {
    const fs::path dir = root / dirs[i % 4];
    fs::create_directories(dir);
    const std::size_t bytes = size(random);
    write_random(dir / ("FILE" + std::to_string(i) + ".DAT"), bytes, random);
    total += bytes;
  }
  return total;
}

std::uintmax_t bytes_under(const fs::path& root) {
  std::uintmax_t total = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

// `mcopy -s -m -i IMAGE ::* DIR` for each image, timed from the first start
// to the last end (-m: the dates kept, as the DOS copy keeps them).
double time_mcopy(const std::vector<fs::path>& images, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  const auto start = std::chrono::steady_clock::now();
  for (const fs::path& image : images)
    if (!run({"mcopy", "-s", "-m", "-n", "-i", image.string(), "::*", to.string()})) return -1;
  return seconds_since(start);
}

void empty(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool report(const char* what, const char* theirs, int rounds, double bytes, const std::vector<double>& kit_times,
            const std::vector<double>& mcopy_times) {
  const double kit = median(kit_times), mcopy = median(mcopy_times), ratio = mcopy / kit;
  std::printf("%s, median of %d: kit %.4f s (%.1f MB/s), %s %.4f s (%.1f MB/s), speed ratio %.2f: goal 1.00 %s\n", what,
              rounds, kit, bytes / 1e6 / kit, theirs, mcopy, bytes / 1e6 / mcopy, ratio,
              ratio >= 1.0 ? "met" : "MISSED");
  std::fflush(stdout);
  return ratio >= 1.0;
}

// (b): `kit install`'s hard-disk plan from the three images swapped in A:
// (welcome, source A, the plan with its defaults, F9; each disk prompt; the
// final message), headless on the virtual clock.
double time_install(const std::string& disks, const fs::path& to, const fs::path& keys) {
  fs::remove_all(to);
  fs::create_directories(to);
  std::ofstream(keys) << "1s key Enter\n2s key Enter\n+100ms key Enter\n+100ms key F9\n"
                         "20s swap A\n21s key Enter\n40s swap A\n41s key Enter\n60s key Enter\n";
  const auto start = std::chrono::steady_clock::now();
  const kittest::Command c = kittest::kit_command({"--display", "headless", "--script", keys.string(), "--drive",
                                                   "A=" + disks, "--drive", "C=" + to.string(), "install"});
  const double took = seconds_since(start);
  if (c.exit_code != 0) {
    std::fprintf(stderr, "image_copy: kit install ended with %d: %s\n", c.exit_code, c.err.c_str());
    return -1;
  }
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("usage: image_copy [ROUNDS]   (default 7)\n");
    return 0;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::string made = (fs::temp_directory_path() / "kit-image-copy-XXXXXX").string();
  if (!mkdtemp(made.data())) {
    std::perror("image_copy: mkdtemp");
    return 1;
  }
  const fs::path base = made, image = base / "floppy.img", dos_target = base / "dos", mcopy_target = base / "mcopy";
  const double bytes = static_cast<double>(make_tree(base / "tree"));
  // mcopy takes no shell glob: the tree's entries one by one.
  bool made_image = run({"mformat", "-C", "-f", "1440", "-v", "BENCH", "-i", image.string(), "::"});
  for (const auto& entry : fs::directory_iterator(base / "tree"))
    made_image = made_image && run({"mcopy", "-s", "-m", "-i", image.string(), entry.path().string(), "::"});
  if (!made_image) {
    std::fprintf(stderr, "image_copy: mformat or mcopy failed (Debian's mtools is needed)\n");
    fs::remove_all(base);
    return 1;
  }
  std::printf("floppy image: %.2f MB in 74 files\n", bytes / 1e6);
  fs::create_directories(dos_target);

  kitpc::Config config;
  kitpc::apply_option(config, "display", "headless");
  kitpc::apply_option(config, "until", "1000000s");
  kitpc::apply_option(config, "drive", "A=" + image.string());
  kitpc::apply_option(config, "drive", "D=" + dos_target.string());
  setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
  kitpc::the_machine();

  // A first copy of each warms the host's caches; then they take turns.
  bool ok = time_mcopy({image}, mcopy_target) > 0 && bench::dos_copy_tree("A:", "D:");
  empty(dos_target);
  std::vector<double> dos_times, mcopy_times;
  for (int round = 0; round < rounds && ok; ++round) {
    const double mcopy = time_mcopy({image}, mcopy_target);
    const auto start = std::chrono::steady_clock::now();
    ok = bench::dos_copy_tree("A:", "D:") && mcopy > 0;
    const double dos = seconds_since(start);
    ok = ok && bytes_under(dos_target) == bytes_under(mcopy_target);
    empty(dos_target);
    dos_times.push_back(dos);
    mcopy_times.push_back(mcopy);
    std::printf("round %d: through DOS %.4f s, mcopy %.4f s\n", round + 1, dos, mcopy);
  }
  if (!ok) {
    std::fprintf(stderr, "image_copy: the floppy copy failed\n");
    fs::remove_all(base);
    return 1;
  }
  int missed = !report("floppy image out through DOS", "mcopy -s", rounds, bytes, dos_times, mcopy_times);

  // (b) The demo distribution's three images, made by the build.
  const fs::path demo = kittest::bin_dir().parent_path() / "share" / "kit" / "demo" / "install";
  std::vector<fs::path> disks;
  for (const char* name : {"disk1.img", "disk2.img", "disk3.img"}) disks.push_back(base / name);
  if (!fs::exists(demo / "disk1.img")) {
    std::printf("demo install: skipped, no %s (build the kit first)\n", (demo / "disk1.img").c_str());
  } else {
    // Installs work on copies of the images: a run never writes the build's.
    for (const fs::path& disk : disks) fs::copy_file(demo / disk.filename(), disk);
    const std::string set = disks[0].string() + "," + disks[1].string() + "," + disks[2].string();
    std::fflush(stdout);  // before kit_command forks
    std::vector<double> install_times, copy_times;
    time_mcopy(disks, mcopy_target);
    const double distribution = static_cast<double>(bytes_under(mcopy_target));
    ok = time_install(set, base / "hd", base / "keys") > 0;
    for (int round = 0; round < rounds && ok; ++round) {
      const double mcopy = time_mcopy(disks, mcopy_target);
      const double install = time_install(set, base / "hd", base / "keys");
      ok = mcopy > 0 && install > 0;
      install_times.push_back(install);
      copy_times.push_back(mcopy);
      std::printf("round %d: kit install %.4f s, mcopy of the three disks %.4f s\n", round + 1, install, mcopy);
      std::fflush(stdout);
    }
    if (!ok) {
      std::fprintf(stderr, "image_copy: the demo install failed\n");
      fs::remove_all(base);
      return 1;
    }
    missed += !report("demo install from three images", "mcopy -s", rounds, distribution, install_times, copy_times);
  }
  fs::remove_all(base);
  return missed ? 3 : 0;
}
