// The stand-in IDE executables themselves: the factory command keys pack as
// the IDE ships them, the header leads to the data segment, and the tool's
// command line refuses what it cannot make.
#include <gtest/gtest.h>

#include <stdexcept>

#include "command_keys.h"
#include "zq_exe.h"

namespace {

std::uint16_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The bytes the 71 packed sequences of a list take.
std::size_t packed_bytes(const std::vector<std::uint8_t>& block, std::size_t list) {
  std::size_t at = list;
  for (int n = 0; n < 71; ++n) at += 1 + (block[at] & 0x3F);
  return at - list;
}

TEST(ZqExe, TheFactoryCommandKeysPackTo161And184Bytes) {
  const std::vector<std::uint8_t> block = zqexe::factory_iface_block(1);
  ASSERT_EQ(block.size(), 604u);
  EXPECT_EQ(word(block, 0), 300);
  EXPECT_EQ(word(block, 302), 300);
  EXPECT_EQ(packed_bytes(block, 2), 161u);
  EXPECT_EQ(packed_bytes(block, 304), 184u);
  // Secondary command 50: Ctrl-K Ctrl-Q, WordStar-like; primary 66: CtrlF1.
  std::size_t at = 2;
  for (int n = 0; n < 50; ++n) at += 1 + (block[at] & 0x3F);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + at, block.begin() + at + 3),
            (std::vector<std::uint8_t>{0xC2, 11, 17}));
  at = 304;
  for (int n = 0; n < 66; ++n) at += 1 + (block[at] & 0x3F);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + at, block.begin() + at + 3),
            (std::vector<std::uint8_t>{0xC2, 0, 94}));
  EXPECT_EQ(block[304 + 184], 0);  // zeros after the 71st sequence
  // The IDE ships what the customiser restores as its factory keys.
  const auto& restored = zq::factory_command_block();
  EXPECT_EQ(block, std::vector<std::uint8_t>(restored.begin(), restored.end()));
}

TEST(ZqExe, TheHeaderLeadsThroughTheFirstRelocationToTheDataSegment) {
  zqexe::Options options;
  options.size = 100000;
  const zqexe::Image image = zqexe::make_image(options);
  const auto& b = image.bytes;
  ASSERT_EQ(b.size(), 100000u);
  EXPECT_EQ(b[0], 'M');
  EXPECT_EQ(b[1], 'Z');
  const std::uint32_t h = word(b, 8), r = word(b, 0x18), v = word(b, 0x1A);
  const std::uint32_t ro = word(b, 16 * v + r), rs = word(b, 16 * v + r + 2);
  const std::uint32_t d = word(b, 16 * (h + rs) + ro);
  EXPECT_EQ(16 * (h + d), image.layout.data_start);
  EXPECT_EQ(word(b, 2) + 512u * (word(b, 4) - 1u), 100000u);  // the size the header gives
  EXPECT_EQ(std::string(b.begin() + image.layout.signature_pos, b.begin() + image.layout.signature_pos + 27),
            "Vexel C Configuration File ");
}

TEST(ZqExe, TheToolRefusesWhatItCannotMake) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--size"},
      {"--size", "12x", "A.EXE"},
      {"--frobnicate", "1", "A.EXE"},
      {"--config-size", "301", "A.EXE"},
      {"--iface-items", "-1", "A.EXE"},
      {"A.EXE", "B.EXE"},
  };
  for (const auto& args : bad) {
    zqexe::Options o;
    std::filesystem::path path;
    std::string help;
    EXPECT_THROW(zqexe::parse_command_line(args, o, path, help), std::invalid_argument) << args.size();
  }
  zqexe::Options small;
  small.size = 1000;
  EXPECT_THROW(zqexe::make_image(small), std::invalid_argument);
  zqexe::Options inside;
  inside.signature_offset = 0x200;
  EXPECT_THROW(zqexe::make_image(inside), std::invalid_argument);

  zqexe::Options o;
  std::filesystem::path path;
  std::string help;
  ASSERT_TRUE(zqexe::parse_command_line(
      {"--config-size", "301=-4", "--iface-absent", "0x8", "--size", "4194304", "ZQ.EXE"}, o, path, help));
  EXPECT_EQ(o.config_size.at(301), -4);
  EXPECT_EQ(o.iface_absent.count(8), 1u);
  EXPECT_EQ(o.size, 4194304u);
  EXPECT_EQ(path, "ZQ.EXE");
  EXPECT_FALSE(zqexe::parse_command_line({"--help"}, o, path, help));
  EXPECT_NE(help.find("usage: make_zq_exe"), std::string::npos);
}

}  // namespace
