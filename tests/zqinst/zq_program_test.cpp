// zqinst as a user runs it: `kit zqinst` headless on a drive holding a
// stand-in ZQ.EXE, with scripted keys, checked on the screen, the exit code
// and the file's bytes and date afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "support/kit_run.h"
#include "zq_fixture.h"

namespace {

using namespace zqtest;

struct Drive {
  fs::path dir;
  fs::path exe;
};

// A fresh directory with ZQ.EXE made from `bytes`, dated in the past.
Drive drive_with(const std::vector<std::uint8_t>& bytes) {
  static int count = 0;
  Drive d;
  d.dir = fs::temp_directory_path() / ("zq-run-" + std::to_string(count++));
  fs::remove_all(d.dir);
  fs::create_directories(d.dir);
  d.exe = d.dir / "ZQ.EXE";
  if (!bytes.empty()) {
    write_bytes(d.exe, bytes);
    set_old_mtime(d.exe);
  }
  return d;
}

kittest::Run run_on(const Drive& d, const std::string& script, std::vector<std::string> extra = {}) {
  extra.insert(extra.begin(), {"--drive", "C=" + d.dir.string()});
  return kittest::run_kit("zqinst", script, extra);
}

std::string row(const kittest::Run& run, int y) { return run.text_at(1, y, 80); }

std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

TEST(ZqProgram, EveryFatalLoadEndsOnRow25WithExitCode1AndLeavesTheFileAlone) {
  struct Case {
    const char* message;
    std::vector<std::uint8_t> bytes;
  };
  auto made = [](auto change) {
    zqexe::Options o;
    change(o);
    return zqexe::make_image(o).bytes;
  };
  const zqexe::Image factory = zqexe::make_image();
  std::vector<std::uint8_t> no_signature = factory.bytes;
  no_signature[factory.layout.signature_pos + 6] = 'c';
  std::vector<std::uint8_t> iface_outside = factory.bytes;
  iface_outside[factory.layout.iface_list_pos + 5] = 0x7F;  // code 1's segment far beyond the file
  std::vector<std::uint8_t> cut_after_signature(factory.bytes.begin(),
                                                factory.bytes.begin() + factory.layout.area_pos + 2);
  const Case cases[] = {
      {"Can't find 'ZQ.EXE'", {}},
      {"Internal read count error #1", {'M', 'Z', 0, 0}},
      {"Wrong version of ZQ.EXE", no_signature},
      {"Version doesn't match", made([](zqexe::Options& o) { o.version = 0x0203; })},
      // Reads: header, relocation offset and segment, data segment, two
      // blocks of the search, version, the area's offset word, its segment.
      {"Internal read count error #9", cut_after_signature},
      {"Error reading Iface items", made([](zqexe::Options& o) { o.iface_items = 17; })},
      {"Error reading Iface items", made([](zqexe::Options& o) { o.iface_items = 0; })},
      {"Error reading Iface items", made([](zqexe::Options& o) { o.iface_absent = {9}; })},
      {"Count error reading Config Items", made([](zqexe::Options& o) { o.config_items = 101; })},
      {"Count error reading Config Items", made([](zqexe::Options& o) { o.config_items = 0; })},
      {"Iface item 1 lies outside ZQ.EXE", iface_outside},
      {"Config item 301 lies outside ZQ.EXE", made([](zqexe::Options& o) {
         o.config_offset = {{301, 0xFFF0}};
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Drive d = drive_with(c.bytes);
    const std::int64_t mtime = mtime_ns(d.exe);
    const kittest::Run run = run_on(d, "");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(row(run, 25), padded(c.message));
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(run.attr_at(x, 25), 0x07) << x;
    if (!c.bytes.empty()) {
      EXPECT_EQ(read_bytes(d.exe), c.bytes);
      EXPECT_EQ(mtime_ns(d.exe), mtime);
    }
  }
}

TEST(ZqProgram, QuittingWithoutAChangeAsksNothingAndLeavesTheFileAlone) {
  for (const char* quit : {"key Q", "key Alt-X", "key Up\n+50ms key Enter"}) {
    SCOPED_TRACE(quit);
    const Drive d = drive_with(zqexe::make_image().bytes);
    const std::vector<std::uint8_t> before = read_bytes(d.exe);
    const std::int64_t mtime = mtime_ns(d.exe);
    const kittest::Run run = run_on(d, std::string("100ms ") + quit + "\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(read_bytes(d.exe), before);
    EXPECT_EQ(mtime_ns(d.exe), mtime);
  }
}

// Compile, Primary file, "HELLO" typed and taken, back to the main menu,
// Quit/save; then the answer to the question.
const std::string change_primary_file =
    "100ms key C\n+50ms key P\n+50ms type HELLO\n+50ms key Enter\n+50ms key Esc\n"
    "+50ms key Q\n";

// The bytes a save of change_primary_file gives.
std::vector<std::uint8_t> with_primary_file(const zqexe::Image& image) {
  std::vector<std::uint8_t> bytes = image.bytes;
  const std::string primary = "HELLO.C";
  std::copy(primary.begin(), primary.end(), bytes.begin() + image.layout.config_pos.at(321));
  return bytes;
}

TEST(ZqProgram, ASaveWritesTheChangedSettingAloneAndKeepsTheDate) {
  const zqexe::Image image = zqexe::make_image();
  const Drive d = drive_with(image.bytes);
  const std::int64_t mtime = mtime_ns(d.exe);
  const kittest::Run run = run_on(d, change_primary_file + "+50ms key Y\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_bytes(d.exe), with_primary_file(image));  // completed with the extension .C
  EXPECT_EQ(mtime_ns(d.exe), mtime);
  ASSERT_FALSE(run.events("text").empty());
  EXPECT_EQ(run.events("text").back().args, "3");  // the start-up mode given back
}

TEST(ZqProgram, ASaveThatCannotBeWrittenEndsWithOneLineAndLeavesTheFileAloneWithNothingBesideIt) {
  const struct {
    std::vector<std::string> options;
    const char* answer;  // to DOS's question, if it asks
    const char* row_25;
  } cases[] = {
      {{"--readonly", "C"}, "F", "Cannot create file"},                   // Fail: the customiser's fatal end
      {{"--readonly", "C"}, "A", nullptr},                                // Abort: DOS ends the program
      {{"--capacity", "C=8"}, nullptr, "Internal write count error #2"},  // the copy half written, removed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[0] + (c.answer ? c.answer : ""));
    const Drive d = drive_with(zqexe::make_image().bytes);
    const std::vector<std::uint8_t> before = read_bytes(d.exe);
    const std::int64_t mtime = mtime_ns(d.exe);
    const std::string answer = c.answer ? std::string("+50ms key ") + c.answer + "\n" : "";
    const kittest::Run run = run_on(d, change_primary_file + "+50ms key Y\n" + answer, c.options);
    EXPECT_EQ(run.exit_code, 1);
    if (c.row_25) {
      EXPECT_EQ(row(run, 25), padded(c.row_25));
    }
    EXPECT_EQ(read_bytes(d.exe), before);
    EXPECT_EQ(mtime_ns(d.exe), mtime);
    EXPECT_EQ(std::distance(fs::directory_iterator(d.dir), fs::directory_iterator()), 1);
  }
}

// The save killed at each write the run makes in turn, until a run ends
// by itself: ZQ.EXE is always the old file or the new one, whole and with
// its date. Two settings far apart in the file change (the window split
// and the primary file), so that a save written in place would be caught
// half done.
TEST(ZqProgram, ASaveKilledAtAnyWriteLeavesTheOldFileOrTheNew) {
  const fs::path strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "strace is not installed";
  const zqexe::Image image = zqexe::make_image();
  const std::vector<std::uint8_t> old_file = image.bytes;
  std::vector<std::uint8_t> new_file = with_primary_file(image);
  ++new_file[image.layout.iface_pos.at(5)];
  const Drive d = drive_with({});
  const fs::path script = d.dir.parent_path() / (d.dir.filename().string() + ".script");
  std::ofstream(script) << "100ms key R\n+50ms key Down\n+50ms key Enter\n+50ms key C\n+50ms key P\n"
                           "+50ms type HELLO\n+50ms key Enter\n+50ms key Esc\n+50ms key Q\n+50ms key Y\n";
  // LeakSanitizer cannot work under ptrace: a sanitized kit checks no leaks here.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const kittest::Environment environment = {
      {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0"}};
  int killed_in_the_save = 0;
  for (int n = 1; n < 1000; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    fs::remove_all(d.dir);
    fs::create_directories(d.dir);
    write_bytes(d.exe, old_file);
    set_old_mtime(d.exe);
    const std::int64_t mtime = mtime_ns(d.exe);
    const kittest::Command c =
        kittest::kit_command_at(strace,
                                {"-f", "-o", "/dev/null", "-e", "inject=write:signal=SIGKILL:when=" + std::to_string(n),
                                 "--", (kittest::bin_dir() / "kit").string(), "--display", "headless", "--script",
                                 script.string(), "--drive", "C=" + d.dir.string(), "zqinst"},
                                environment);
    const std::vector<std::uint8_t> after = read_bytes(d.exe);
    EXPECT_TRUE(after == old_file || after == new_file);
    EXPECT_EQ(mtime_ns(d.exe), mtime);
    if (c.exit_code == 0) {
      EXPECT_EQ(after, new_file);
      EXPECT_GT(killed_in_the_save, 0);
      fs::remove(script);
      return;
    }
    ASSERT_EQ(c.exit_code, 128 + SIGKILL) << c.err;
    if (fs::exists(d.dir / "ZQINS000.NEW")) ++killed_in_the_save;
  }
  FAIL() << "the run never ended by itself";
}

TEST(ZqProgram, AnsweringNoOrEscapingTheQuestionWritesNothing) {
  const Drive d = drive_with(zqexe::make_image().bytes);
  const std::vector<std::uint8_t> before = read_bytes(d.exe);
  const std::int64_t mtime = mtime_ns(d.exe);
  kittest::Run run = run_on(d, change_primary_file + "+50ms key Esc\n", {"--until", "5s"});
  EXPECT_EQ(run.exit_code, 124);  // back in the main menu
  EXPECT_EQ(run.text_at(1, 25, 40).find("Save changes"), std::string::npos);
  run = run_on(d, change_primary_file + "+50ms key Esc\n+50ms key Q\n+50ms key N\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_bytes(d.exe), before);
  EXPECT_EQ(mtime_ns(d.exe), mtime);
}

TEST(ZqProgram, ASettingOfSizeZeroLeavesItsItemDisabled) {
  zqexe::Options options;
  options.config_size = {{321, 0}};
  const Drive d = drive_with(zqexe::make_image(options).bytes);
  const kittest::Run run = run_on(d, "100ms key C\n+50ms key P\n", {"--until", "2s"});
  EXPECT_EQ(row(run, 25), padded("Wrong installation version: menu not available.  Press <ESC>"));
}

TEST(ZqProgram, TheScreenModeFollowsTheAdapterTheMachineAndTheSwitches) {
  struct Case {
    std::vector<std::string> options;
    const char* mode;
  };
  const Case cases[] = {
      {{}, "3"},
      {{"--video", "mda"}, "7"},
      {{"--machine", "compaq", "--video", "cga"}, "2"},  // a COMPAQ without EGA or VGA
      {{"--machine", "compaq", "--video", "vga"}, "3"},
      {{"--mode", "0"}, "2"},
  };
  const Drive d = drive_with(zqexe::make_image().bytes);
  for (const Case& c : cases) {
    const kittest::Run run = run_on(d, "100ms key Q\n", c.options);
    ASSERT_GE(run.events("text").size(), 1u) << c.mode;
    EXPECT_EQ(run.events("text").front().args, c.mode) << c.options.size();
  }
}

TEST(ZqProgram, UnknownCodesAreReportedOneByOneAndSkipped) {
  zqexe::Options options;
  options.iface_absent = {16};  // room in the list of at most 16
  options.iface_unknown = {77};
  options.config_unknown = {7, 214};
  const Drive d = drive_with(zqexe::make_image(options).bytes);
  const std::vector<std::uint8_t> before = read_bytes(d.exe);

  // Each message waits for Esc.
  kittest::Run run = run_on(d, "", {"--until", "2s"});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(row(run, 25), padded("Unrecognized iface code: 77.  Press <ESC>"));
  EXPECT_EQ(run.attr_at(1, 25), 0x4F);
  run = run_on(d, "1s key Esc\n", {"--until", "3s"});
  EXPECT_EQ(row(run, 25), padded("Unrecognized config code: 7.  Press <ESC>"));
  run = run_on(d, "1s key Esc\n+1s key Esc\n", {"--until", "4s"});
  EXPECT_EQ(row(run, 25), padded("Unrecognized config code: 214.  Press <ESC>"));

  // After the last one the main menu works as ever.
  run = run_on(d, "1s key Esc\n+1s key Esc\n+1s key Esc\n+1s key Q\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_bytes(d.exe), before);

  // The save pass reports them again, and writes the known items alone:
  // here the window split moved one row down.
  const std::string loaded =
      "1s key Esc\n+1s key Esc\n+1s key Esc\n+1s key R\n+50ms key Down\n+50ms key Enter\n"
      "+50ms key Q\n+50ms key Y\n";
  run = run_on(drive_with(before), loaded, {"--until", "20s"});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(row(run, 25), padded("Unrecognized iface code: 77.  Press <ESC>"));
  run = run_on(d, loaded + "+1s key Esc\n+1s key Esc\n+1s key Esc\n");
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::uint8_t> expected = before;
  ++expected[zqexe::make_image(options).layout.iface_pos.at(5)];
  EXPECT_EQ(read_bytes(d.exe), expected);
}

TEST(ZqProgram, HelpSaysHowToNameAnotherExecutable) {
  const kittest::Command c = kittest::kit_command({"zqinst", "--help"});
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_NE(c.out.find("--drive C="), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("[NAME] [/C] [/B]"), std::string::npos) << c.out;
}

TEST(ZqProgram, TheDemoMachineMakesItsExecutableOnceAndKeepsIt) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data_home, nullptr);
  const fs::path demo = fs::path(data_home) / "kit" / "zqinst" / "ZQ.EXE";
  fs::remove(demo);
  kittest::Run run = kittest::run_kit("zqinst", "500ms key Q\n");
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_TRUE(fs::exists(demo));
  EXPECT_EQ(read_bytes(demo), zqexe::make_image().bytes);

  std::vector<std::uint8_t> changed = read_bytes(demo);
  changed[zqexe::make_image().layout.iface_pos.at(5)] = 9;  // as a save of the user's would
  write_bytes(demo, changed);
  run = kittest::run_kit("zqinst", "500ms key Q\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_bytes(demo), changed);
}

}  // namespace
