// The demo's UNPACK.COM stand-in extracts what a DOS disk holds, so an
// archive member named to reach out of the target directory must land
// nowhere: the host's arc refuses such names, and the stand-in fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// One stored (uncompressed) member of an ARC archive, then the end mark.
std::string arc_archive(const std::string& member_name, const std::string& data) {
  std::string a = "\x1a\x02";
  std::string name = member_name;
  name.resize(13, '\0');
  a += name;
  auto put = [&a](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) a += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(static_cast<std::uint32_t>(data.size()), 4);  // stored size
  put(0x1854, 2);                                   // date
  put(0x1000, 2);                                   // time
  put(0, 2);                                        // CRC
  put(static_cast<std::uint32_t>(data.size()), 4);  // length
  a += data;
  a += std::string("\x1a\x00", 2);
  return a;
}

TEST(UnpackStandIn, AMemberNamedOutOfTheTargetIsNeverWritten) {
  const fs::path dir = fs::temp_directory_path() / ("unpack-test-" + std::to_string(getpid()));
  fs::create_directories(dir / "target");
  for (const std::string name : {"../OUT.TXT", "/tmp/OUT.TXT"}) {
    SCOPED_TRACE(name);
    const fs::path archive = dir / "EVIL.ARC";
    std::ofstream(archive, std::ios::binary) << arc_archive(name, "outside");
    const std::string command = std::string(KIT_TOOLS_DIR) + "/unpack /r '" + archive.string() + "' '" +
                                (dir / "target").string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(dir / "OUT.TXT"));
    EXPECT_FALSE(fs::exists("/tmp/OUT.TXT"));
    EXPECT_TRUE(fs::is_empty(dir / "target"));
  }
  fs::remove_all(dir);
}

}  // namespace
