// What DOS's open and close of a file cost on a host directory, beside the
// host's own open and close of the same file by its path: the floor under
// them. Goal: no more than 1.3 times the host's. The disk is made in a
// temporary directory removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "api/the_machine.h"
#include "io.h"

namespace {

namespace fs = std::filesystem;

// C: is a small tree, as a program's files lie: the file in a directory.
const fs::path& disk() {
  static const fs::path made = [] {
    std::string dir = (fs::temp_directory_path() / "kit-dos-open-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    fs::create_directories(fs::path(dir) / "PROGRAMS");
    for (int i = 0; i < 50; ++i)
      std::ofstream(fs::path(dir) / "PROGRAMS" / ("FILE" + std::to_string(i) + ".DAT")) << "data";
    kitpc::Config config;
    kitpc::apply_option(config, "display", "headless");
    kitpc::apply_option(config, "until", "100000000s");
    kitpc::apply_option(config, "drive", "C=" + dir);
    setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
    kitpc::the_machine();
    // Made before the handler is registered, the name is still there when it runs.
    static std::string removed_at_exit;
    removed_at_exit = dir;
    std::atexit([] { fs::remove_all(removed_at_exit); });
    return fs::path(dir);
  }();
  return made;
}

void BM_DosOpenClose(benchmark::State& state) {
  disk();
  for (auto _ : state) {
    int handle = -1;
    if (_dos_open("C:\\PROGRAMS\\FILE7.DAT", 0, &handle) != 0) state.SkipWithError("open failed");
    _dos_close(handle);
  }
  state.SetLabel("_dos_open and _dos_close of C:\\PROGRAMS\\FILE7.DAT");
}
BENCHMARK(BM_DosOpenClose);

void BM_HostOpenClose(benchmark::State& state) {
  const std::string path = (disk() / "PROGRAMS" / "FILE7.DAT").string();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) state.SkipWithError("open failed");
    ::close(fd);
  }
  state.SetLabel("host floor: open(2) and close(2) of the same file by its path");
}
BENCHMARK(BM_HostOpenClose);

}  // namespace

BENCHMARK_MAIN();
