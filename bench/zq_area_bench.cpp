// The customiser's load and save of a 4 MB stand-in IDE executable whose
// signature lies near its end (goal: locate, load and save each under
// 10 ms), on the headless machine's DOS, beside the host's own reading of
// the same file in the same 2048-byte blocks with memchr over each, its own
// writing back of the area's block with the date set back, and its own save
// of a whole new copy put over the old file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "api/the_machine.h"
#include "area.h"
#include "io.h"
#include "machine/config.h"
#include "zq_exe.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint32_t four_mb = 4 * 1024 * 1024;

const fs::path& executable() {
  static const fs::path path = [] {
    const fs::path dir = fs::temp_directory_path() / ("zq-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    zqexe::Options options;
    options.size = four_mb;
    options.signature_offset = four_mb - 64 * 1024;
    zqexe::write_executable(dir / "ZQ.EXE", options);
    kitpc::Config config;
    kitpc::apply_option(config, "display", "headless");
    kitpc::apply_option(config, "until", "100000000s");
    config.drives.push_back({'C', {dir.string()}});
    setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
    kitpc::the_machine();
    return dir / "ZQ.EXE";
  }();
  return path;
}

void fresh_store() {
  if (zq::settings.handle >= 0) _dos_close(zq::settings.handle);
  zq::settings = zq::Settings{};
}

void BM_LocateArea(benchmark::State& state) {
  executable();
  for (auto _ : state) {
    fresh_store();
    zq::locate_area();
    benchmark::DoNotOptimize(zq::settings.signature_pos);
  }
  fresh_store();
  state.SetLabel("4 MB, signature 64 KB before the end");
}
BENCHMARK(BM_LocateArea)->Unit(benchmark::kMillisecond);

void BM_LoadPass(benchmark::State& state) {
  executable();
  for (auto _ : state) {
    fresh_store();
    zq::transfer_settings(zq::Direction::load);
  }
  fresh_store();
  state.SetLabel("locate, date and time, every item read");
}
BENCHMARK(BM_LoadPass)->Unit(benchmark::kMillisecond);

void BM_SavePass(benchmark::State& state) {
  executable();
  for (auto _ : state) {
    state.PauseTiming();
    fresh_store();
    zq::transfer_settings(zq::Direction::load);
    state.ResumeTiming();
    zq::transfer_settings(zq::Direction::save);
  }
  state.SetLabel("checked against the disk, a new copy with every item, committed, put over the old");
}
BENCHMARK(BM_SavePass)->Unit(benchmark::kMillisecond);

// The host's own: the same file read in 2048-byte blocks, memchr over each.
void BM_HostReadAndScan(benchmark::State& state) {
  const fs::path& path = executable();
  char buffer[2048];
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    std::size_t hits = 0;
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
      hits += std::memchr(buffer, 'V', static_cast<std::size_t>(n)) != nullptr;
    close(fd);
    benchmark::DoNotOptimize(hits);
  }
  state.SetLabel("host floor: read(2) and memchr of the 4 MB");
}
BENCHMARK(BM_HostReadAndScan)->Unit(benchmark::kMillisecond);

// The host's own floor of a save: the file opened, the area's 2048-byte
// block written back in place, the date and time set back, closed.
void BM_HostWriteBack(benchmark::State& state) {
  const fs::path& path = executable();
  char block[2048];
  const off_t at = four_mb - 64 * 1024;
  {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || pread(fd, block, sizeof block, at) != static_cast<ssize_t>(sizeof block))
      state.SkipWithError("cannot read");
    if (fd >= 0) close(fd);
  }
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDWR);
    struct stat st {};
    fstat(fd, &st);
    benchmark::DoNotOptimize(pwrite(fd, block, sizeof block, at));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(fd, times);
    close(fd);
  }
  state.SetLabel("host floor: open, one block written back, date set back, close");
}
BENCHMARK(BM_HostWriteBack)->Unit(benchmark::kMillisecond);

// The host's own floor of a save that replaces the file whole: the file read
// in 2048-byte blocks into a new file beside it, the date and time set back,
// fsync, close, rename over the old one.
void BM_HostReplace(benchmark::State& state) {
  const fs::path& path = executable();
  const fs::path copy = path.parent_path() / "HOST.NEW";
  char block[2048];
  for (auto _ : state) {
    const int in = open(path.c_str(), O_RDONLY);
    const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    struct stat st {};
    fstat(in, &st);
    for (ssize_t n; (n = read(in, block, sizeof block)) > 0;)
      benchmark::DoNotOptimize(write(out, block, static_cast<std::size_t>(n)));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    fsync(out);
    close(out);
    close(in);
    rename(copy.c_str(), path.c_str());
  }
  state.SetLabel("host floor: a new copy written, date set back, fsync, renamed over the old");
}
BENCHMARK(BM_HostReplace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
