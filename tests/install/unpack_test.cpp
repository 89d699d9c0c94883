// The demo's UNPACK.COM stand-in, run as the installer runs it: an archive
// that Debian's arc made is extracted into a directory it makes, each file
// with its bytes and its date; a damaged archive writes nothing; and a
// member named to reach out of the target directory must land nowhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/kit_run.h"

namespace fs = std::filesystem;
using kittest::read_file;

namespace {

// The stand-in's exit status for "/r ARCHIVE TARGET", its errors in `errors`.
int unpack(const fs::path& archive, const fs::path& target, const fs::path& errors) {
  const std::string command = std::string(KIT_TOOLS_DIR) + "/unpack /r '" + archive.string() + "' '" + target.string() +
                              "' 2>'" + errors.string() + "'";
  return WEXITSTATUS(std::system(command.c_str()));
}

// ARC's CRC-16 (polynomial 0xA001, reflected, from 0).
std::uint16_t arc_crc(const std::string& bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// One stored (uncompressed) member of an ARC archive, with its CRC.
std::string arc_member(const std::string& member_name, const std::string& data, std::uint16_t crc) {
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
  put(crc, 2);
  put(static_cast<std::uint32_t>(data.size()), 4);  // length
  return a + data;
}

const std::string arc_end("\x1a\x00", 2);

class UnpackStandIn : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("unpack-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(UnpackStandIn, ExtractsWhatArcPackedWithTheDatesIntoADirectoryItMakes) {
  if (std::system("command -v arc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no arc here (Debian package arc)";
  std::map<std::string, std::string> files;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + " of the example\r\n";
  files["HELLO.C"] = text;                       // crunched
  files["ONE.TXT"] = "x";                        // stored
  files["RUNS.BIN"] = std::string(500, '\x90');  // packed runs of the run mark
  fs::create_directories(dir_ / "from");
  std::string names;
  for (const auto& [name, bytes] : files) {
    std::ofstream(dir_ / "from" / name, std::ios::binary) << bytes;
    names += " " + name;
  }
  // A date of its own, on a DOS time's two seconds.
  ASSERT_EQ(std::system(("cd '" + (dir_ / "from").string() + "' && touch -d '1994-06-30 10:20:30'" + names +
                         " && arc a T.ARC" + names + " >/dev/null 2>&1")
                            .c_str()),
            0);
  const fs::path target = dir_ / "C" / "ZQ" / "EXAMPLES";
  ASSERT_EQ(unpack(dir_ / "from" / "T.ARC", target, dir_ / "errors"), 0) << read_file(dir_ / "errors");
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_file(target / name), bytes);
    struct stat made {
    }, source{};
    ASSERT_EQ(::stat((target / name).c_str(), &made), 0);
    ASSERT_EQ(::stat((dir_ / "from" / name).c_str(), &source), 0);
    EXPECT_EQ(made.st_mtime, source.st_mtime);
  }
}

TEST_F(UnpackStandIn, ADamagedArchiveWritesNothingAndSaysWhichMember) {
  const std::string archive = arc_member("GOOD.TXT", "whole", arc_crc("whole")) +
                              arc_member("BAD.TXT", "damaged", arc_crc("damaged") ^ 1) + arc_end;
  std::ofstream(dir_ / "BAD.ARC", std::ios::binary) << archive;
  EXPECT_EQ(unpack(dir_ / "BAD.ARC", dir_ / "target", dir_ / "errors"), 1);
  EXPECT_FALSE(fs::exists(dir_ / "target"));
  const std::string errors = read_file(dir_ / "errors");
  EXPECT_EQ(errors.rfind("UNPACK: BAD.TXT: damaged", 0), 0u) << errors;
  EXPECT_EQ(unpack(dir_ / "NONE.ARC", dir_ / "target", dir_ / "errors"), 1);
  EXPECT_EQ(read_file(dir_ / "errors").rfind("UNPACK: cannot read ", 0), 0u);
}

TEST_F(UnpackStandIn, AMemberNamedOutOfTheTargetIsNeverWritten) {
  fs::create_directories(dir_ / "target");
  for (const std::string name : {"../OUT.TXT", "/tmp/OUT.TXT", "..\\OUT.TXT"}) {
    SCOPED_TRACE(name);
    const fs::path archive = dir_ / "EVIL.ARC";
    std::ofstream(archive, std::ios::binary) << arc_member(name, "outside", arc_crc("outside")) + arc_end;
    EXPECT_NE(unpack(archive, dir_ / "target", dir_ / "errors"), 0);
    EXPECT_FALSE(fs::exists(dir_ / "OUT.TXT"));
    EXPECT_FALSE(fs::exists("/tmp/OUT.TXT"));
    EXPECT_TRUE(fs::is_empty(dir_ / "target"));
  }
}

}  // namespace
