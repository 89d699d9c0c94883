// The installation area in the test process: stand-in executables of every
// shape the customiser must take are located and loaded, and a save writes
// back exactly the items it should, nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "area.h"
#include "customiser.h"
#include "dos.h"
#include "io.h"
#include "zq_fixture.h"

namespace {

using namespace zqtest;

// Writes the image as C:\NAME and loads it into a fresh settings store.
zqexe::Image load(const std::string& name, const zqexe::Options& options = {}) {
  const fs::path path = drive_c() / name;
  zqexe::Image image = zqexe::make_image(options);
  write_bytes(path, image.bytes);
  if (zq::settings.handle >= 0) _dos_close(zq::settings.handle);
  zq::settings = zq::Settings{};
  zq::settings.name = name;
  zq::transfer_settings(zq::Direction::load);
  return image;
}

std::vector<std::uint8_t> bytes_at(const std::vector<std::uint8_t>& file, std::uint32_t at, std::size_t n) {
  return {file.begin() + at, file.begin() + at + static_cast<std::ptrdiff_t>(n)};
}

std::vector<std::uint8_t> span_bytes(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

// Every known item the options left in is loaded from its place, present,
// and equal to the file's bytes there.
void expect_everything_loaded(const zqexe::Image& image, const zqexe::Options& options) {
  EXPECT_EQ(zq::settings.data_start, image.layout.data_start);
  EXPECT_EQ(zq::settings.signature_pos, image.layout.signature_pos);
  EXPECT_EQ(zq::settings.area_pos, image.layout.area_pos);
  for (int code : zqexe::known_iface_codes()) {
    if (code == 9 || options.iface_absent.count(code)) {
      EXPECT_FALSE(zq::iface_present(code)) << code;
      continue;
    }
    ASSERT_TRUE(zq::iface_present(code)) << code;
    EXPECT_EQ(span_bytes(zq::iface_block(code)), zqexe::factory_iface_block(code)) << code;
  }
  for (int code : zqexe::known_config_codes()) {
    if (options.config_absent.count(code)) {
      EXPECT_FALSE(zq::config_present(code)) << code;
      continue;
    }
    ASSERT_TRUE(zq::config_present(code)) << code;
    EXPECT_EQ(span_bytes(zq::config_slot(code)), zqexe::factory_config_value(code)) << code;
    EXPECT_EQ(span_bytes(zq::config_slot(code)),
              bytes_at(image.bytes, image.layout.config_pos.at(code), zq::config_slot(code).size()))
        << code;
  }
}

struct Shape {
  const char* what;
  zqexe::Options options;
};

TEST(ZqArea, LoadsEveryShapeTheAreaMayHave) {
  auto straddling = [](std::uint32_t before_boundary) {
    zqexe::Options o;
    o.signature_offset = 2048 - before_boundary;  // blocks count from the data segment's start
    return o;
  };
  zqexe::Options sixteen_iface;
  sixteen_iface.iface_items = 16;
  zqexe::Options hundred_config;
  hundred_config.config_items = 100;  // the 98 known codes and two repeats
  zqexe::Options other_low_byte;
  other_low_byte.version = 0x0377;  // low byte first in the file
  zqexe::Options second_block;
  second_block.signature_offset = 2 * 2048 - 7;
  zqexe::Options at_boundary;
  at_boundary.signature_offset = 2048;
  zqexe::Options big;
  big.signature_offset = 4 * 1024 * 1024 - 8192;
  big.size = 4 * 1024 * 1024;
  zqexe::Options some_absent;
  some_absent.iface_absent = {1, 8, 16};
  some_absent.config_absent = {19, 300, 133};
  const Shape shapes[] = {
      {"factory", {}},
      {"signature's first byte last in its block", straddling(1)},
      {"signature split 2 / 27", straddling(2)},
      {"signature split 28 / 1", straddling(28)},
      {"signature ending at the block's end", straddling(29)},
      {"signature at a block's start", at_boundary},
      {"signature straddling the second block", second_block},
      {"16 interface items", sixteen_iface},
      {"100 configuration items", hundred_config},
      {"version word 0x0377", other_low_byte},
      {"4 MB, the signature near its end", big},
      {"some codes absent", some_absent},
  };
  int n = 0;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const zqexe::Image image = load("SHAPE" + std::to_string(n++) + ".EXE", shape.options);
    expect_everything_loaded(image, shape.options);
  }
}

TEST(ZqArea, AFalseStartAtABlocksEndIsPassedOver) {
  // The signature's first letter, then other bytes, in the last bytes of
  // the first block: moved to the front, the buffer filled up, and the
  // scan goes on to the real signature in the next block.
  zqexe::Image image = zqexe::make_image();
  const std::uint32_t block_end = image.layout.data_start + 2048;
  ASSERT_GT(image.layout.signature_pos, block_end);
  image.bytes[block_end - 3] = 'V';
  image.bytes[block_end - 2] = 'e';
  write_bytes(drive_c() / "FALSE.EXE", image.bytes);
  if (zq::settings.handle >= 0) _dos_close(zq::settings.handle);
  zq::settings = zq::Settings{};
  zq::settings.name = "FALSE.EXE";
  zq::transfer_settings(zq::Direction::load);
  expect_everything_loaded(image, {});
}

TEST(ZqArea, SizesOfZeroOrBelowMoveNothingAndLeaveTheCodeAbsent) {
  zqexe::Options options;
  options.config_size = {{210, 0}, {301, -5}, {19, -32768}};
  const zqexe::Image image = load("SIZES.EXE", options);
  for (int code : {210, 301, 19}) {
    EXPECT_FALSE(zq::config_present(code)) << code;
    EXPECT_TRUE(std::all_of(zq::config_slot(code).begin(), zq::config_slot(code).end(), [](auto b) { return b == 0; }));
    std::fill(zq::config_slot(code).begin(), zq::config_slot(code).end(), 0x55);
  }
  EXPECT_EQ(zq::config_size(301), -5);
  zq::transfer_settings(zq::Direction::save);
  EXPECT_EQ(read_bytes(drive_c() / "SIZES.EXE"), image.bytes);
}

TEST(ZqArea, AValueLargerThanItsSlotMovesOnlyTheSlotsCapacity) {
  zqexe::Options options;
  options.config_size = {{301, 200}, {19, 3}};
  zqexe::Image image = load("LARGE.EXE", options);
  ASSERT_TRUE(zq::config_present(301));
  EXPECT_EQ(zq::config_size(301), 200);
  const std::uint32_t at = image.layout.config_pos.at(301);
  // The bytes of the IDE's larger slot past the customiser's capacity,
  // changed in the file the load keeps open; the date stays the loaded one
  // so that the save goes ahead even when the write crosses a DOS second.
  std::vector<std::uint8_t> file = read_bytes(drive_c() / "LARGE.EXE");
  std::fill(file.begin() + at + 129, file.begin() + at + 200, 0xAA);
  const std::int64_t loaded_mtime = mtime_ns(drive_c() / "LARGE.EXE");
  write_bytes(drive_c() / "LARGE.EXE", file);
  set_mtime_ns(drive_c() / "LARGE.EXE", loaded_mtime);
  std::fill(zq::config_slot(301).begin(), zq::config_slot(301).end(), 0x41);
  zq::set_word_at(zq::config_slot(19), 50);
  zq::transfer_settings(zq::Direction::save);

  std::fill(file.begin() + at, file.begin() + at + 129, 0x41);
  file[image.layout.config_pos.at(19)] = 50;
  file[image.layout.config_pos.at(19) + 1] = 0;
  EXPECT_EQ(read_bytes(drive_c() / "LARGE.EXE"), file);
}

// The names in drive C's directory.
std::set<std::string> names_on_c() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(drive_c())) names.insert(entry.path().filename().string());
  return names;
}

TEST(ZqArea, ASaveWritesBackTheChangedItemsAndNothingElseAndKeepsTheDate) {
  zqexe::Image image = load("SAVE.EXE");
  set_old_mtime(drive_c() / "SAVE.EXE");
  fs::permissions(drive_c() / "SAVE.EXE", fs::perms(0751));
  const std::int64_t before = mtime_ns(drive_c() / "SAVE.EXE");
  // A file of the user's under the first name the new copy could take.
  write_bytes(drive_c() / "ZQINS000.NEW", {'m', 'i', 'n', 'e'});
  const std::set<std::string> names = names_on_c();
  // Load again so that the date captured is the old one.
  zq::settings = zq::Settings{};
  zq::settings.name = "SAVE.EXE";
  zq::transfer_settings(zq::Direction::load);

  zq::set_word_at(zq::iface_block(2), 0x0001);
  zq::iface_block(5)[0] = 20;
  zq::set_word_at(zq::config_slot(19), 50);
  const char include[] = "D:\\INC";
  std::fill(zq::config_slot(301).begin(), zq::config_slot(301).end(), 0);
  std::memcpy(zq::config_slot(301).data(), include, sizeof include - 1);
  std::fill(zq::iface_block(8).begin(), zq::iface_block(8).end(), 0x99);  // read only: never written
  zq::transfer_settings(zq::Direction::save);

  std::vector<std::uint8_t> expected = image.bytes;
  expected[image.layout.iface_pos.at(2)] = 0x01;
  expected[image.layout.iface_pos.at(2) + 1] = 0x00;
  expected[image.layout.iface_pos.at(5)] = 20;
  expected[image.layout.config_pos.at(19)] = 50;
  expected[image.layout.config_pos.at(19) + 1] = 0;
  std::fill_n(expected.begin() + image.layout.config_pos.at(301), 129, 0);
  std::memcpy(expected.data() + image.layout.config_pos.at(301), include, sizeof include - 1);
  EXPECT_EQ(read_bytes(drive_c() / "SAVE.EXE"), expected);
  EXPECT_EQ(mtime_ns(drive_c() / "SAVE.EXE"), before);
  EXPECT_EQ(fs::status(drive_c() / "SAVE.EXE").permissions(), fs::perms(0751));
  EXPECT_EQ(zq::settings.handle, -1);
  // The new copy took the place of the file: nothing is left beside it.
  EXPECT_EQ(names_on_c(), names);
  EXPECT_EQ(read_bytes(drive_c() / "ZQINS000.NEW"), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
  fs::remove(drive_c() / "ZQINS000.NEW");
}

// Row 25 of the screen, written to standard error as the program exits, so
// that a death test sees the fatal end's message.
void show_row_25_at_exit() {
  std::atexit([] {
    char row[160];
    far_read(0xB800, 24 * 160, row, sizeof row);
    for (std::size_t x = 0; x < sizeof row; x += 2) std::fputc(row[x], stderr);
  });
}

TEST(ZqArea, ASaveOverAFileChangedSinceTheLoadSaysSoAndWritesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path path = drive_c() / "CHANGED.EXE";
  const struct {
    const char* what;
    std::function<void()> change;
    const char* message;
  } cases[] = {
      {"cut short", [&] { fs::resize_file(path, 1000); }, "CHANGED.EXE has changed on disk: nothing saved"},
      {"replaced by another file",
       [&] {
         std::vector<std::uint8_t> other = read_bytes(path);
         other[10] ^= 0xFF;
         write_bytes(drive_c() / "OTHER.TMP", other);
         fs::rename(drive_c() / "OTHER.TMP", path);
       },
       "CHANGED.EXE has changed on disk: nothing saved"},
      {"a byte changed, size and date kept",
       [&] {
         std::vector<std::uint8_t> other = read_bytes(path);
         other[10] ^= 0xFF;
         const std::int64_t mtime = mtime_ns(path);
         write_bytes(drive_c() / "OTHER.TMP", other);
         set_mtime_ns(drive_c() / "OTHER.TMP", mtime);
         fs::rename(drive_c() / "OTHER.TMP", path);
       },
       "CHANGED.EXE has changed on disk: nothing saved"},
      {"made read-only", [&] { fs::permissions(path, fs::perms(0444)); }, "CHANGED.EXE is read-only: nothing saved"},
      {"deleted", [&] { fs::remove(path); }, "CHANGED.EXE has changed on disk: nothing saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    load("CHANGED.EXE");
    set_old_mtime(path);
    zq::settings = zq::Settings{};
    zq::settings.name = "CHANGED.EXE";
    zq::transfer_settings(zq::Direction::load);
    zq::iface_block(5)[0] = 20;
    c.change();
    const bool there = fs::exists(path);
    const std::vector<std::uint8_t> changed = read_bytes(path);
    const std::int64_t mtime = mtime_ns(path);
    const std::set<std::string> names = names_on_c();
    EXPECT_EXIT(
        {
          show_row_25_at_exit();
          zq::transfer_settings(zq::Direction::save);
        },
        testing::ExitedWithCode(1), c.message);
    EXPECT_EQ(fs::exists(path), there);
    EXPECT_EQ(read_bytes(path), changed);
    EXPECT_EQ(mtime_ns(path), mtime);
    EXPECT_EQ(names_on_c(), names);
    if (zq::settings.handle >= 0) _dos_close(zq::settings.handle);
    zq::settings.handle = -1;
    if (there) fs::permissions(path, fs::perms(0644));
  }
}

TEST(ZqArea, RepeatedRecordsOfACodeAreEachWritten) {
  zqexe::Options options;
  options.config_items = 100;  // codes 1 and 2 (the first records) come again at the end
  const zqexe::Image image = load("REPEAT.EXE", options);
  zq::set_word_at(zq::config_slot(1), 0x0101);
  zq::transfer_settings(zq::Direction::save);
  std::vector<std::uint8_t> expected = image.bytes;
  expected[image.layout.config_pos.at(1)] = 1;
  expected[image.layout.config_pos.at(1) + 1] = 1;
  EXPECT_EQ(read_bytes(drive_c() / "REPEAT.EXE"), expected);
}

TEST(ZqArea, ConfigurationSlotsFollowTheCodeTable) {
  struct Case {
    int code;
    zq::ValueKind kind;
    int capacity;
  };
  const Case cases[] = {
      {1, zq::ValueKind::word, 2},      {24, zq::ValueKind::word, 2},     {8, zq::ValueKind::byte, 2},
      {17, zq::ValueKind::byte, 1},     {128, zq::ValueKind::byte, 1},    {133, zq::ValueKind::byte, 1},
      {213, zq::ValueKind::byte, 1},    {226, zq::ValueKind::byte, 1},    {321, zq::ValueKind::text, 129},
      {318, zq::ValueKind::text, 11},   {308, zq::ValueKind::text, 31},   {316, zq::ValueKind::text, 31},
      {7, zq::ValueKind::unknown, 0},   {129, zq::ValueKind::unknown, 0}, {131, zq::ValueKind::unknown, 0},
      {214, zq::ValueKind::unknown, 0}, {0, zq::ValueKind::unknown, 0},   {322, zq::ValueKind::unknown, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(zq::config_slot_kind(c.code).kind, c.kind) << c.code;
    EXPECT_EQ(zq::config_slot_kind(c.code).capacity, c.capacity) << c.code;
  }
  // The generator and the customiser agree on every code.
  int known = 0;
  for (int code = 0; code <= 400; ++code) {
    EXPECT_EQ(zq::config_slot_kind(code).capacity, zqexe::config_capacity(code)) << code;
    known += zq::config_slot_kind(code).kind != zq::ValueKind::unknown;
  }
  EXPECT_EQ(known, static_cast<int>(zqexe::known_config_codes().size()));
}

TEST(ZqStartUp, FileNameCompletion) {
  struct Case {
    const char* name;
    const char* completed;
  };
  const Case cases[] = {
      {"", "ZQ.EXE"},
      {"C:\\VEXELC\\", "C:\\VEXELC\\ZQ.EXE"},
      {"A:", "A:ZQ.EXE"},
      {"ZQ", "ZQ.EXE"},
      {"MYZQ.BIN", "MYZQ.BIN"},
      {"ZQ.E", "ZQ.E"},
      {"..", "..\\ZQ.EXE"},
      {"C:\\IDE\\..", "C:\\IDE\\..\\ZQ.EXE"},
      {".", ".\\ZQ.EXE"},
      {"ZQ.", "ZQ."},  // a dot last: an empty extension, kept as typed
      {"..\\", "..\\ZQ.EXE"},
      {"A.B\\ZQ", "A.B\\ZQ.EXE"},  // a dot before the last four characters: no extension
      {"A.\\", "A.\\ZQ.EXE"},
      {"A./", "A./ZQ.EXE"},  // a directory part ending the name: the base and the extension
      {"A.B/", "A.B/"},      // the dot starts an extension
      {"VERYLONGNAME", "VERYLONGNAME.EXE"},
  };
  for (const Case& c : cases) EXPECT_EQ(zq::complete_file_name(c.name, "ZQ", ".EXE", 79), c.completed) << c.name;
  // The extension only while the result stays within the limit.
  EXPECT_EQ(zq::complete_file_name(std::string(75, 'A'), "ZQ", ".EXE", 79), std::string(75, 'A') + ".EXE");
  EXPECT_EQ(zq::complete_file_name(std::string(76, 'A'), "ZQ", ".EXE", 79), std::string(76, 'A'));
  EXPECT_EQ(zq::complete_file_name("PROJ", "", ".PRJ", 79), "PROJ.PRJ");
  EXPECT_EQ(zq::complete_file_name("", "NONAME", ".C", 79), "NONAME.C");
}

TEST(ZqStartUp, CommandLineAndModes) {
  struct Case {
    std::vector<std::string> parameters;
    int start_mode;
    const char* name;
    int mode;
  };
  const Case cases[] = {
      {{}, 3, "ZQ.EXE", 3},
      {{"c:\\ide\\zq2"}, 3, "C:\\IDE\\ZQ2", 3},
      {{"first.exe", "second"}, 3, "SECOND", 3},
      {{"/b"}, 3, "ZQ.EXE", 2},
      {{"/C"}, 2, "ZQ.EXE", 3},
      {{"/b", "/c"}, 3, "ZQ.EXE", 3},
      {{"/C"}, 7, "ZQ.EXE", 7},  // not on a monochrome adapter
      {{"/"}, 3, "ZQ.EXE", 3},   // too short to be a switch
      {{"/X", "/BLACK"}, 3, "ZQ.EXE", 2},
      {{std::string(200, 'n')}, 3, nullptr, 3},
  };
  for (const Case& c : cases) {
    zq::settings = zq::Settings{};
    const int mode = zq::read_command_line(c.parameters, c.start_mode, c.start_mode);
    EXPECT_EQ(mode, c.mode);
    if (c.name) EXPECT_EQ(zq::settings.name, c.name);
    else EXPECT_EQ(zq::settings.name, std::string(128, 'N'));
  }
  const std::pair<int, int> modes[] = {{0, 2}, {2, 2}, {7, 7}, {15, 7}, {1, 3}, {3, 3}, {4, 3}, {0x13, 3}};
  for (auto [mode, normal] : modes) EXPECT_EQ(zq::normalised_mode(mode), normal) << mode;
}

}  // namespace
