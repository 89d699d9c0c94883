// The command keys, colours, display mode and window split as a user
// reaches them: `kit zqinst` headless on a stand-in ZQ.EXE with scripted
// keys, checked on the screen and on the interface blocks saved in the file.
#include <gtest/gtest.h>

#include <algorithm>

#include "colours.h"
#include "command_keys.h"
#include "support/kit_run.h"
#include "zq_fixture.h"

namespace {

using namespace zqtest;

struct Executable {
  fs::path dir;
  zqexe::Layout layout;
  std::vector<std::uint8_t> before;
};

Executable make_executable() {
  static int count = 0;
  Executable e;
  e.dir = fs::temp_directory_path() / ("zq-editors-" + std::to_string(getpid()) + "-" + std::to_string(count++));
  fs::remove_all(e.dir);
  fs::create_directories(e.dir);
  e.layout = zqexe::write_executable(e.dir / "ZQ.EXE");
  e.before = read_bytes(e.dir / "ZQ.EXE");
  return e;
}

// Keys one after another, 50 ms apart; a word "text:ABC" types ABC.
std::string script(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += "+50ms key " + key + "\n";
  return text;
}

kittest::Run run_on(const Executable& e, const std::vector<std::string>& keys) {
  return kittest::run_kit("zqinst", script(keys), {"--drive", "C=" + e.dir.string()});
}

// Interface block `code` as the file holds it.
std::vector<std::uint8_t> block(const std::vector<std::uint8_t>& file, const Executable& e, int code) {
  const std::size_t at = e.layout.iface_pos.at(code);
  const std::size_t size = zqexe::factory_iface_block(code).size();
  return {file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + size)};
}

const std::vector<std::string> quit_and_save = {"Q", "Y"};

std::vector<std::string> then_save(std::vector<std::string> keys) {
  keys.insert(keys.end(), quit_and_save.begin(), quit_and_save.end());
  return keys;
}

// Every block but those named is as it was.
void expect_other_blocks_kept(const Executable& e, const std::vector<std::uint8_t>& after, std::initializer_list<int> changed) {
  for (int code : {1, 3, 4, 5, 6, 7, 11, 12, 13, 14}) {
    if (std::find(changed.begin(), changed.end(), code) != changed.end()) continue;
    EXPECT_EQ(block(after, e, code), block(e.before, e, code)) << "block " << code;
  }
}

TEST(ZqEditorProgram, ACommandKeyEditIsPackedIntoBlockOneOnSave) {
  const Executable e = make_executable();
  // Scroll Up's secondary sequence: Ctrl-Q K in WordStar-like mode.
  std::vector<std::string> keys = {"E"};
  for (int i = 0; i < 7; ++i) keys.push_back("Down");
  for (const char* key : {"Right", "Enter", "Ctrl-Q", "k", "Enter", "Esc"}) keys.push_back(key);
  const kittest::Run run = run_on(e, then_save(keys));
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::vector<std::uint8_t> after = read_bytes(e.dir / "ZQ.EXE");
  const std::vector<std::uint8_t> keys_block = block(after, e, 1);
  zq::CommandBlock stored{};
  std::copy(keys_block.begin(), keys_block.end(), stored.begin());
  const zq::CommandLists lists = zq::unpack_command_block(stored);
  EXPECT_EQ(zq::display_sequence(lists.secondary[7].sequence), "<CtrlQ><CtrlK>");
  EXPECT_EQ(lists.secondary[7].mode, zq::wordstar_like);
  EXPECT_EQ(zq::packed_size(lists.secondary), 161u + 1);  // an empty one took two bytes
  expect_other_blocks_kept(e, after, {1});
}

TEST(ZqEditorProgram, InstallingTheTurquoiseSetWritesOnlyTheColourTables) {
  const Executable e = make_executable();
  const kittest::Run run = run_on(e, then_save({"S", "T", "PgDn", "Enter", "Esc"}));
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::vector<std::uint8_t> after = read_bytes(e.dir / "ZQ.EXE");
  const zq::ColourSet stored = zq::kind_colours(zq::builtin_colour_set(1), zq::DisplayKind::colour);
  const std::vector<std::uint8_t> menus = block(after, e, 3), windows = block(after, e, 4);
  EXPECT_TRUE(std::equal(menus.begin(), menus.end(), stored.begin()));
  EXPECT_TRUE(std::equal(windows.begin(), windows.end(), stored.begin() + 35));
  expect_other_blocks_kept(e, after, {3, 4});
}

TEST(ZqEditorProgram, DisplayModeSnowAndSplitAreSavedInTheirBlocks) {
  const Executable e = make_executable();
  // Color, a key to end the snow test, "No, always turn off"; the split two rows up.
  const kittest::Run run = run_on(e, then_save({"M", "C", "x", "N", "R", "Up", "Up", "Enter"}));
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::vector<std::uint8_t> after = read_bytes(e.dir / "ZQ.EXE");
  EXPECT_EQ(block(after, e, 6), std::vector<std::uint8_t>{3});
  EXPECT_EQ(block(after, e, 7), std::vector<std::uint8_t>{0});
  EXPECT_EQ(block(after, e, 5)[0], block(e.before, e, 5)[0] - 2);
  expect_other_blocks_kept(e, after, {5, 6, 7});
}

TEST(ZqEditorProgram, TheSnowTestEndsWhenTheScriptsKeyArrives) {
  const Executable e = make_executable();
  // The test runs for a virtual minute before its key; menu 28 then asks.
  const kittest::Run run = kittest::run_kit(
      "zqinst", "100ms key M\n+50ms key C\n+60s key x\n", {"--drive", "C=" + e.dir.string()});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_NE(run.text_at(1, 25, 80).find("Select MAYBE"), std::string::npos) << run.text_at(1, 25, 80);
  bool asked = false;
  for (int y = 1; y <= 25; ++y) asked = asked || run.text_at(1, y, 80).find("No, always turn off") != std::string::npos;
  EXPECT_TRUE(asked);
  EXPECT_EQ(read_bytes(e.dir / "ZQ.EXE"), e.before);
}

}  // namespace
