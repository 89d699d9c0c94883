// The BIOS as programs ask it: the answers that follow --video, --machine
// and --floppies (each case a run of the tests' probe), and the mode,
// cursor and memory calls on this process's machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dos/machine.h"
#include "dos/probe.h"
#include "support/kit_run.h"

using dostest::call;
using dostest::machine;

TEST(BiosAnswers, FollowTheVideoAdapterTheMachineAndTheFloppyDrives) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> options;
    std::string mode, combination, ega, equipment, rom_id, data_area;
  };
  const Case cases[] = {
      // No options: a VGA in mode 3 on an IBM-compatible PC without floppy drives.
      {{}, "03 80", "1a 08", "03 00", "4020", "......", "03 80 4020"},
      {{{"video", "ega"}}, "03 80", "00 00", "03 00", "4020", "......", "03 80 4020"},
      // No display combination on the EGA, CGA and MDA; no EGA information on the CGA and MDA.
      {{{"video", "cga"}, {"mode", "1"}}, "01 40", "00 00", "10 00", "4010", "......", "01 40 4010"},
      {{{"video", "mda"}}, "07 80", "00 00", "10 00", "4030", "......", "07 80 4030"},
      {{{"video", "vga"}, {"mode", "7"}}, "07 80", "1a 08", "03 00", "4030", "......", "07 80 4030"},
      {{{"machine", "compaq"}, {"floppies", "1"}}, "03 80", "1a 08", "03 00", "4021", "COMPAQ", "03 80 4021"},
      {{{"machine", "pc"}, {"floppies", "2"}, {"video", "mda"}},
       "07 80",
       "00 00",
       "10 00",
       "4071",
       "......",
       "07 80 4071"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& [option, value] : c.options) name += "--" + option + " " + value + " ";
    const probe::Result run = probe::run({"bios"}, c.options);
    ASSERT_EQ(run.exit_code, 0) << name << run.error;
    EXPECT_EQ(probe::line(run.out, "mode"), c.mode) << name;
    EXPECT_EQ(probe::line(run.out, "display-combination"), c.combination) << name;
    EXPECT_EQ(probe::line(run.out, "ega-information"), c.ega) << name;
    EXPECT_EQ(probe::line(run.out, "equipment"), c.equipment) << name;
    EXPECT_EQ(probe::line(run.out, "rom-id"), c.rom_id) << name;
    EXPECT_EQ(probe::line(run.out, "model"), "fc") << name;  // AT-class, both makers
    EXPECT_EQ(probe::line(run.out, "data-area"), c.data_area) << name;
  }
}

TEST(BiosAnswers, AMachineOrModeTheAdapterLacksIsRefusedInOneLine) {
  const struct {
    std::vector<std::string> options;
    std::string error;
  } cases[] = {
      {{"--machine", "ibm"}, "kit: --machine: expected pc or compaq, not ibm\n"},
      {{"--video", "mda", "--mode", "3"}, "kit: --mode: the mda adapter has no mode 3\n"},
      {{"--video", "cga", "--mode", "7"}, "kit: --mode: the cga adapter has no mode 7\n"},
      {{"--video", "ega", "--mode", "19"}, "kit: --mode: 19 is not a text mode\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--display", "headless"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("swmonitor");
    const kittest::Command refused = kittest::kit_command(args);
    EXPECT_EQ(refused.exit_code, 2) << c.error;
    EXPECT_EQ(refused.err, c.error);
  }
}

TEST(VideoBios, SettingAModeClearsTheScreenAndAModeTheAdapterLacksChangesNothing) {
  kitpc::TextScreen& screen = machine().screen();
  screen.put(5, 5, 'x', 0x1E);
  call(0x10, 0x0001);  // 40 columns
  EXPECT_EQ(screen.columns(), 40);
  EXPECT_EQ(screen.character(5, 5), ' ');
  EXPECT_EQ(screen.attribute(5, 5), 0x07);
  EXPECT_EQ(call(0x10, 0x0F00).x.ax, 0x2801);

  screen.put(0, 0, 'k', 0x07);
  for (const std::uint16_t graphics : {0x0013, 0x0012, 0x0004, 0x0008}) {
    call(0x10, graphics);
    EXPECT_EQ(call(0x10, 0x0F00).x.ax, 0x2801) << graphics;
    EXPECT_EQ(screen.character(0, 0), 'k') << graphics;
  }

  call(0x10, 0x0007);  // the VGA has the monochrome mode, at B000h
  EXPECT_TRUE(screen.mode().monochrome);
  pokeb(0xB000, 0, 'M');
  EXPECT_EQ(screen.character(0, 0), 'M');
  EXPECT_EQ(peekb(0xB800, 0), 0);  // no colour memory in a monochrome mode
  call(0x10, 0x0083);              // mode 3, keeping video memory as the VGA can
  EXPECT_EQ(screen.mode().number, 3);
  EXPECT_EQ(screen.character(0, 0), 'M');
  call(0x10, 0x0003);
  EXPECT_EQ(screen.character(0, 0), ' ');
}

TEST(VideoBios, CursorShapeAndPlaceAreTheTextScreensAndTheDataAreaTellsThem) {
  kitpc::TextScreen& screen = machine().screen();
  call(0x10, 0x0003);
  call(0x10, 0x0100, 0, 0x2000);  // start line with bit 5: hidden
  EXPECT_EQ(screen.cursor_start(), 0x20);
  EXPECT_EQ(screen.cursor_end(), 0x00);
  call(0x10, 0x0100, 0, 0x0607);
  call(0x10, 0x0200, 0, 0, 0x0510);  // row 5, column 16
  EXPECT_EQ(screen.cursor_x(), 16);
  EXPECT_EQ(screen.cursor_y(), 5);
  const REGS r = call(0x10, 0x0300);
  EXPECT_EQ(r.x.dx, 0x0510);
  EXPECT_EQ(r.x.cx, 0x0607);
  EXPECT_EQ(peek(0x40, 0x50), 0x0510);
  EXPECT_EQ(peek(0x40, 0x60), 0x0607);
}

TEST(PcMemory, FarPointersAndBlockWritesReachTheScreenAndTheRomStaysAsItIs) {
  kitpc::TextScreen& screen = machine().screen();
  call(0x10, 0x0003);
  const far_pointer video = MK_FP(0xB800, 0);
  video[2 * 81] = 'H';
  video[2 * 81 + 1] = 0x1E;
  EXPECT_EQ(screen.character(1, 1), 'H');
  EXPECT_EQ(screen.attribute(1, 1), 0x1E);
  EXPECT_EQ(*(video + 2 * 81), 'H');
  video[2 * 81 + 1] |= 0x80;  // blinking
  EXPECT_EQ(screen.attribute(1, 1), 0x9E);

  const std::uint8_t row[] = {'O', 0x70, 'K', 0x70};
  const std::uint64_t before = screen.generation();
  far_write(0xB800, 160 * 3, row, sizeof row);
  EXPECT_EQ(screen.generation(), before + 1);  // one change, not four
  EXPECT_EQ(screen.character(1, 3), 'K');
  std::uint8_t back[4] = {};
  far_read(0xB800, 160 * 3, back, sizeof back);
  EXPECT_EQ(std::string(back, back + 4), std::string(row, row + 4));

  pokeb(0xF000, 0xFFFE, 0x00);
  EXPECT_EQ(peekb(0xF000, 0xFFFE), 0xFC);
  EXPECT_EQ(peekb(0xFFFF, 0x000E), 0xFC);  // the same byte by another segment
  pokeb(0x0000, 0x0500, 0x55);             // DOS's low memory keeps what is written
  EXPECT_EQ(peekb(0x0050, 0x0000), 0x55);
  pokeb(0x0040, 0x0049, 0x13);  // the BIOS's mode byte follows the screen alone
  EXPECT_EQ(peekb(0x0040, 0x0049), 0x03);
}
