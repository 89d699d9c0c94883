#include <filesystem>

#include "base/data_directory.h"
#include "demo_machines.h"

namespace kitpc {

// The kit's stand-in ZQ.EXE, copied into the kit data directory's zqinst/
// on first use and kept from then on, with what the user customised.
DemoOptions customiser_demo_machine() {
  namespace fs = std::filesystem;
  const fs::path dir = kit_data_directory() / "zqinst";
  fs::create_directories(dir);
  const fs::path exe = dir / "ZQ.EXE";
  if (!fs::exists(exe)) {
    // Copied beside and renamed, so that an interrupted start leaves no
    // half-made executable that would be kept.
    const fs::path part = dir / "ZQ.EXE.part";
    fs::copy_file(kit_share_directory() / "demo" / "zqinst" / "ZQ.EXE", part, fs::copy_options::overwrite_existing);
    fs::rename(part, exe);
  }
  return {{"drive", "C=" + dir.string()}};
}

}  // namespace kitpc
