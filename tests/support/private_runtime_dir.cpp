// Every test program runs in a directory of its own, made at its start and
// removed at its end: its temporary files go there (TMPDIR), and so does
// the board file of the programs it starts in a terminal or a window
// (XDG_RUNTIME_DIR), the demo machines' kit data directory (XDG_DATA_HOME)
// and the settings files (KIT_LAB_SETTINGS, XDG_CONFIG_HOME), so tests
// running side by side never share the user's board (where a second program
// would be refused as "busy"), never leave anything on it, never touch the
// user's own demo disks, never follow the machine's or the user's settings,
// and leave nothing behind in /tmp.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {
struct PrivateRuntimeDir {
  std::string path = (std::filesystem::temp_directory_path() / "kit-test-XXXXXX").string();
  pid_t owner = getpid();
  PrivateRuntimeDir() {
    if (!mkdtemp(path.data())) return;
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    setenv("TMPDIR", path.c_str(), 1);
    setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    setenv("KIT_LAB_SETTINGS", (path + "/lab.conf").c_str(), 1);
  }
  ~PrivateRuntimeDir() {
    if (getpid() != owner) return;  // a forked child ending is not the test ending
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
const PrivateRuntimeDir private_runtime_dir;
}  // namespace
