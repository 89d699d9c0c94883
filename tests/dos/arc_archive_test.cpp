// The ARC reader against Debian's arc: archives that arc makes of files of
// the test's own (text arc crunches, runs of one byte, bytes it stores as
// they are, a file of one byte and an empty one) read back byte for byte;
// and damaged archives refused with the member's name.
#include "dos/arc_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, Bytes> fixtures() {
  std::map<std::string, Bytes> files;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + ": the light runs left, then right again\r\n";
  files["TEXT.TXT"] = Bytes(text.begin(), text.end());
  Bytes runs(600, 'A');
  runs.insert(runs.end(), 300, 0x90);  // the run mark itself, in a run
  runs.insert(runs.end(), {'B', 0x90, 'C'});
  for (int round = 0; round < 40; ++round)
    for (int b = 0; b < 256; ++b) runs.push_back(static_cast<std::uint8_t>(b));
  files["RUNS.BIN"] = runs;
  std::mt19937 random(7);
  Bytes noise(5000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  files["NOISE.BIN"] = noise;
  // Long enough to fill the 12-bit table of codes, and go on.
  std::string words;
  for (int i = 0; i < 6000; ++i)
    words += "step " + std::to_string(random() % 100000) + " of " + std::to_string(i) +
             ", data out = " + std::to_string(random() % 256) + "\r\n";
  files["WORDS.TXT"] = Bytes(words.begin(), words.end());
  files["ONE.TXT"] = {'x'};
  files["EMPTY.TXT"] = {};
  return files;
}

class ArcArchive : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v arc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no arc here (Debian package arc)";
    dir_ = fs::temp_directory_path() / ("kit-arc-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The archive arc makes of `files`.
  Bytes archive_of(const std::map<std::string, Bytes>& files) {
    std::string names;
    for (const auto& [name, bytes] : files) {
      std::ofstream(dir_ / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      names += " " + name;
    }
    const std::string command = "cd '" + dir_.string() + "' && arc a T.ARC" + names + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return read_file(dir_ / "T.ARC");
  }

  fs::path dir_;
};

TEST_F(ArcArchive, ReadsBackWhatArcPackedByteForByte) {
  const std::map<std::string, Bytes> files = fixtures();
  const Bytes archive = archive_of(files);
  std::map<int, int> methods;  // what arc chose, to be sure crunching is among them
  for (std::size_t at = 0; at + 2 <= archive.size() && archive[at] == 0x1A && archive[at + 1];) {
    ++methods[archive[at + 1]];
    at += 29 + (archive[at + 15] | archive[at + 16] << 8 | archive[at + 17] << 16 | archive[at + 18] << 24);
  }
  EXPECT_TRUE(methods.contains(8)) << "arc crunched nothing";
  EXPECT_TRUE(methods.contains(2)) << "arc stored nothing";
  const std::vector<kitpc::ArcMember> members = kitpc::read_arc(archive);
  ASSERT_EQ(members.size(), files.size());
  for (const kitpc::ArcMember& m : members) {
    ASSERT_TRUE(files.contains(m.name)) << m.name;
    EXPECT_EQ(m.bytes, files.at(m.name)) << m.name;
    EXPECT_NE(m.dos_date, 0) << m.name;
  }
}

TEST_F(ArcArchive, RefusesADamagedArchiveNamingTheMember) {
  std::map<std::string, Bytes> files = fixtures();
  const Bytes archive = archive_of({{"TEXT.TXT", files["TEXT.TXT"]}});
  Bytes flipped = archive;
  flipped[29 + 40] ^= 0x55;  // inside TEXT.TXT's crunched bytes
  Bytes cut(archive.begin(), archive.begin() + 60);
  const Bytes not_arc = {'P', 'K', 3, 4};
  for (const auto& [damaged, said] : std::vector<std::pair<Bytes, std::string>>{
           {flipped, "TEXT.TXT"}, {cut, "TEXT.TXT: cut short"}, {not_arc, "not an ARC archive"}}) {
    try {
      kitpc::read_arc(damaged);
      ADD_FAILURE() << "read " << said;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << e.what();
    }
  }
}

}  // namespace
