// Fuzz target: the customiser's locate and load passes over any file. The
// input is either the whole file (first byte even) or, so that mutations
// reach past the signature search, the stand-in IDE executable with the
// input's bytes patched in (first byte odd): a 16-bit length to cut the file
// to (0: keep it whole), then (16-bit position, byte) pairs. Nothing may
// crash or hang; a load either succeeds with every item inside the file or
// ends in one of its fatal messages, and never writes to the file.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/the_machine.h"
#include "area.h"
#include "io.h"
#include "machine/config.h"
#include "zq_exe.h"

namespace fs = std::filesystem;

namespace {

struct FatalEnd {};
bool saw_fatal = false;

const fs::path& drive() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zq-fuzz-" + std::to_string(getpid()));
    fs::create_directories(d);
    kitpc::Config config;
    config.display = kitpc::DisplayKind::headless;
    kitpc::apply_option(config, "until", "100000000s");  // long runs pass many virtual seconds
    config.drives.push_back({'C', {d.string()}});
    setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
    kitpc::the_machine();
    return d;
  }();
  return dir;
}

std::vector<std::uint8_t> file_from(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || (data[0] & 1) == 0) return {data + (size ? 1 : 0), data + size};
  static const std::vector<std::uint8_t> factory = zqexe::make_image().bytes;
  std::vector<std::uint8_t> file = factory;
  std::size_t at = 1;
  if (at + 2 <= size) {
    const std::size_t cut = data[at] | data[at + 1] << 8;
    if (cut != 0 && cut < file.size()) file.resize(cut);
    at += 2;
  }
  for (; at + 3 <= size && !file.empty(); at += 3) file[(data[at] | data[at + 1] << 8) % file.size()] = data[at + 2];
  return file;
}

}  // namespace

namespace zq {
// The harness's own ends: a fatal message ends the run, not the process,
// and a message about an unknown code is seen and passed over.
void fatal(std::string_view) {
  saw_fatal = true;
  throw FatalEnd{};
}
void status_message(std::string_view, bool) {}
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path path = drive() / "ZQ.EXE";
  const std::vector<std::uint8_t> file = file_from(data, size);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  zq::settings = zq::Settings{};
  saw_fatal = false;
  try {
    zq::transfer_settings(zq::Direction::load);
  } catch (const FatalEnd&) {}
  if (zq::settings.handle >= 0) _dos_close(zq::settings.handle);
  if (!saw_fatal) {
    // Loaded: every item that moves lies inside the file.
    for (int n = 0; n < zq::settings.config_item_count; ++n) {
      const zq::ConfigItem& item = zq::settings.config_items[static_cast<std::size_t>(n)];
      if (!zq::config_present(item.code) || item.size <= 0) continue;
      const std::size_t moved =
          std::min<std::size_t>(static_cast<std::size_t>(item.size), zq::config_slot(item.code).size());
      if (std::uint64_t{item.position} + moved > file.size()) std::abort();
    }
    if (zq::settings.iface_item_count < 1 || zq::settings.iface_item_count > zq::max_iface_items) std::abort();
    if (zq::settings.config_item_count < 1 || zq::settings.config_item_count > zq::max_config_items) std::abort();
  }
  std::ifstream in(path, std::ios::binary);
  if (std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}) != file) std::abort();
  return 0;
}
