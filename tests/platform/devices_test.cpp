// The virtual PC's devices on their own: port widths, the simulated board's
// status byte, the speaker's low-frequency rule, the keyboard's two codes,
// DOS-width formatting and the text screen's console and teletype writes.
#include <gtest/gtest.h>

#include <cstdarg>

#include "keyboard/keyboard.h"
#include "ports/board_store.h"
#include "ports/ports.h"
#include "ports/sim_board.h"
#include "api/format16.h"
#include "screen/text_screen.h"
#include "speaker/speaker.h"

using namespace kitpc;

namespace {
// The ports and the test look at one store, so state() shows what a port write did to the board.
// The store has to stay declared before the ports: members are initialised in that order, and
// SimBoard is built from it.
struct Bench {
  std::shared_ptr<BoardStore> store = std::make_shared<BoardStore>();
  Ports ports{std::make_unique<SimBoard>(store)};
  BoardState state() { return store->snapshot(); }
};

// Arguments go through the usual promotions before format16 sees them: a signed char arrives as an
// int with its sign kept, and a long stays a long.
std::string f16(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = format16(format, args);
  va_end(args);
  return s;
}
}  // namespace

TEST(Ports, WordWriteSplitsIntoDataAndStatusPort) {
  Bench b;
  // The low byte goes to 888 and the high byte to 889; control, written through 890, stays 0.
  b.ports.write_word(888, 0x0005);
  EXPECT_EQ(b.state().data, 0x05);
  EXPECT_EQ(b.state().control, 0x00);
  // The widened pattern 0x80: 0x80 on the lines, 0xFF to the status port, which ignores it.
  b.ports.write_word(888, static_cast<std::uint16_t>(static_cast<signed char>(0x80)));
  EXPECT_EQ(b.state().data, 0x80);
  // 0x7F is the status with no switch pressed, so the 0xFF written to this port left no trace.
  EXPECT_EQ(b.ports.read_byte(889), 0x7F);
}

TEST(Ports, WordReadTakesTheNextPortAsHighByte) {
  Bench b;
  b.ports.write_byte(890, 0x0C);
  b.ports.write_byte(888, 0x42);
  // Port 889 gives the low byte 0x7F and port 890 the high byte 0x0C. One port lower, the same
  // status byte becomes the high half.
  EXPECT_EQ(b.ports.read_word(889), 0x0C7F);
  EXPECT_EQ(b.ports.read_word(888), 0x7F42);
  EXPECT_EQ(b.ports.read_word(0x300), 0xFFFF);  // nothing on the bus there
}

TEST(SimBoard, StatusByteFollowsSwitchesAndIdleBits) {
  struct Case {
    std::uint8_t pressed, idle_low, status;
  };
  // idle_low supplies the low three bits. Switches 0, 2, 3 and 4 clear 0x40, 0x20, 0x10 and 0x08
  // when pressed, while switch 1 sets 0x80. With all five down, 0x7F loses 0x78 and gains 0x80,
  // which gives 0x87.
  const Case cases[] = {
      {0x00, 0x07, 0x7F}, {0x00, 0x06, 0x7E}, {0x01, 0x07, 0x3F}, {0x01, 0x06, 0x3E}, {0x02, 0x07, 0xFF},
      {0x04, 0x06, 0x5E}, {0x04, 0x07, 0x5F}, {0x08, 0x07, 0x6F}, {0x10, 0x07, 0x77}, {0x1F, 0x07, 0x87},
  };
  for (const Case& c : cases) {
    BoardState s;
    s.held = c.pressed;
    s.idle_low = c.idle_low;
    EXPECT_EQ(status_byte(s), c.status) << "pressed " << int(c.pressed);
    // The override replaces the whole byte, whatever the switches and idle bits say.
    s.status_override = 0x12;
    EXPECT_EQ(status_byte(s), 0x12);
  }
}

TEST(SimBoard, StepperFollowsHalfAndFullStepsAndCountsStalls) {
  BoardState s;
  s.module = Module::stepper;
  // The first pattern just gives the rotor a phase to start from; the three after it move it one
  // half step each.
  for (std::uint8_t p : {0x01, 0x03, 0x02, 0x06}) latch_data(s, p);
  EXPECT_EQ(s.model.rotor_half_steps, 3);
  EXPECT_EQ(s.model.direction, 1);
  for (std::uint8_t p : {0x03, 0x09, 0x0C}) latch_data(s, p);  // two phases on, reversed, full steps
  EXPECT_EQ(s.model.direction, -1);
  // Each of the three full steps back takes two half steps: 3, 1, -1, -3.
  EXPECT_EQ(s.model.rotor_half_steps, -3);
  latch_data(s, 0x03);  // 0x0C to 0x03 skips a whole step: the rotor cannot follow
  EXPECT_EQ(s.model.stalls, 1);
  // A half step and a full step each count as one, 3 + 3, and the stalled move adds nothing.
  EXPECT_EQ(s.model.steps, 6);
}

TEST(Speaker, EighteenHertzOrLessLeavesTheTone) {
  Speaker speaker;
  speaker.sound(1000);
  speaker.sound(0);
  EXPECT_EQ(speaker.frequency(), 1000u);
  speaker.sound(18);
  EXPECT_EQ(speaker.frequency(), 1000u);
  speaker.sound(19);
  EXPECT_EQ(speaker.frequency(), 19u);
  speaker.nosound();
  speaker.sound(5);
  // An ignored frequency does not bring back the earlier tone either: after nosound the speaker
  // stays silent.
  EXPECT_EQ(speaker.frequency(), 0u);
}

TEST(Keyboard, ExtendedKeyComesAsZeroThenScanCode) {
  Keyboard k;
  k.press(*key_from_name("F1"));
  k.press(*key_from_name("a"));
  EXPECT_EQ(k.next_code(), 0);
  // The zero is just half of F1; its scan code is still to be read, ahead of the 'a' pressed after
  // it.
  EXPECT_TRUE(k.waiting());
  EXPECT_EQ(k.next_code(), 0x3B);
  EXPECT_EQ(k.next_code(), 'a');
  EXPECT_FALSE(k.waiting());
  // An empty queue answers at once with no value and does not wait for a key.
  EXPECT_EQ(k.next_code(), std::nullopt);
}

TEST(Keyboard, NamesGiveTheCodesOfAPcKeyboard) {
  struct Case {
    const char* name;
    int ch, scan;
  };
  // A ch of 0 marks an extended key, told apart by its scan code alone. Where characters agree,
  // the scan code tells the keys apart: Enter and Ctrl-M both give 0x0D, but 0x1C and 0x32.
  const Case cases[] = {
      {"L", 'L', 0x26},       {"l", 'l', 0x26},       {"+", '+', 0x0D},       {"`", '`', 0x29},
      {"Esc", 0x1B, 0x01},    {"Enter", 0x0D, 0x1C},  {"Ctrl-M", 0x0D, 0x32}, {"Backspace", 0x08, 0x0E},
      {"Ctrl-H", 0x08, 0x23}, {"Ctrl-[", 0x1B, 0x1A}, {"Tab", 0x09, 0x0F},    {"Shift-Tab", 0, 0x0F},
      {"Space", ' ', 0x39},   {"Ctrl-K", 0x0B, 0x25}, {"Alt-X", 0, 0x2D},     {"Ctrl-F1", 0, 0x5E},
      {"Shift-F1", 0, 0x54},  {"Alt-F10", 0, 0x71},   {"F11", 0, 0x85},       {"Ctrl-F12", 0, 0x8A},
      {"Ctrl-Left", 0, 0x73}, {"Up", 0, 0x48},        {"Del", 0, 0x53},       {"Alt-1", 0, 0x78},
      {"#", '#', 0x04},       {"Ctrl-2", 0, 0x03},
  };
  for (const Case& c : cases) {
    auto key = key_from_name(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->ch, c.ch) << c.name;
    EXPECT_EQ(key->scan, c.scan) << c.name;
  }
  // Refused names give no key: a combination without a code, an unknown modifier and an empty
  // name.
  EXPECT_FALSE(key_from_name("Ctrl-1"));
  EXPECT_FALSE(key_from_name("Hyper-X"));
  EXPECT_FALSE(key_from_name(""));
}

// A record names each key so that the script gives the same codes back, in
// the plainest form: the character alone where one is typed.
TEST(Keyboard, EveryKeyANameGivesIsNamedBackToItself) {
  for (const char* name : {"L", "l", "#", "Enter", "Ctrl-M", "Ctrl-H", "Ctrl-[", "Shift-Tab", "Space", "Ctrl-K",
                           "Alt-X", "Ctrl-F1", "Shift-F1", "F11", "Ctrl-F12", "Ctrl-Left", "Alt-1", "Ctrl-2"}) {
    const auto key = key_from_name(name);
    ASSERT_TRUE(key) << name;
    const auto named = key_name(*key);
    ASSERT_TRUE(named) << name;
    // The name may come back in another form; what has to match is the key it gives, character and
    // scan code both.
    EXPECT_EQ(key_from_name(*named), key) << name << " named " << *named;
  }
  EXPECT_EQ(key_name(*key_from_name("Shift-l")), "L");
  EXPECT_EQ(key_name(*key_from_name("Ctrl-M")), "Ctrl-M") << "not Enter: its scan code differs";
  EXPECT_EQ(key_name(Key{0xE0, 0x99}), std::nullopt);
}

TEST(Format16, IntegersAreSixteenBitsWide) {
  EXPECT_EQ(f16("[%.4x]", static_cast<signed char>(0x80)), "[ff80]");
  EXPECT_EQ(f16("[%.2d]", 9), "[09]");
  // The precision counts digits without the sign, so -2 is padded to three digits after the minus.
  EXPECT_EQ(f16("%.3d", static_cast<signed char>(0xFE)), "-002");
  // Values wrap at 65536: 40000 - 65536 is -25536, and below it 70000 - 65536 is 4464. With the l
  // modifier the full value is kept.
  EXPECT_EQ(f16("%d", 40000), "-25536");
  EXPECT_EQ(f16("%u", 70000), "4464");
  EXPECT_EQ(f16("%ld", 70000L), "70000");
  // %c keeps the low byte, 0xCD of 0x1CD. The expected text is split because a hex escape would
  // otherwise take in the a and b that follow.
  EXPECT_EQ(f16("%c%s%%", 0x1CD, "ab"),
            "\xCD"
            "ab%");
  // 2.25 is exact in binary, so one decimal is a true tie, and it goes to the even digit, 2.2.
  EXPECT_EQ(f16("%5.1f|%-4d|", 2.25, 7), "  2.2|7   |");
  EXPECT_EQ(f16("%*d", 4, 3), "   3");
}

TEST(TextScreen, ConsoleWritesInCurrentColoursAndCountsBells) {
  TextScreen s;
  s.text_attribute = 0x1E;
  s.set_cursor(78, 0);
  // The result is the number of BELs in the text, here one.
  EXPECT_EQ(s.console_write("ab\acd\n"), 1);
  EXPECT_EQ(s.character(78, 0), 'a');
  EXPECT_EQ(s.character(79, 0), 'b');
  EXPECT_EQ(s.character(0, 1), 'c');  // wrapped, the BEL took no cell
  EXPECT_EQ(s.attribute(0, 1), 0x1E);
  EXPECT_EQ(s.cursor_x(), 2);  // \n moves down only
  EXPECT_EQ(s.cursor_y(), 2);
}

TEST(TextScreen, TeletypeKeepsCellColoursAndScrollsAtTheBottom) {
  TextScreen s;
  s.put(0, 24, ' ', 0x4F);
  s.set_cursor(0, 24);
  s.put(0, 0, 'T', 0x07);
  // Unlike console_write, \n here also returns to column 0: y lands at the left edge. As the
  // cursor is on the last row, it scrolls the screen and takes x up to row 23.
  s.tty_write("x\ny");
  EXPECT_EQ(s.character(0, 23), 'x');
  EXPECT_EQ(s.attribute(0, 23), 0x4F);  // printf keeps the colour of the cell
  EXPECT_EQ(s.character(0, 24), 'y');
  EXPECT_EQ(s.cursor_x(), 1);
  EXPECT_NE(s.character(0, 0), 'T');  // the top line scrolled away
}

TEST(TextScreen, DumpsShowCp437AndHexAttributes) {
  TextScreen s;
  s.put(0, 0, 0xCD, 0x1E);
  s.put(1, 0, 0x00, 0x07);
  const std::string text = s.dump_text();
  // Four bytes for two cells: 0xCD becomes a three-byte UTF-8 character, and the zero byte shows
  // as a space.
  EXPECT_EQ(text.substr(0, 4), "\u2550 ");
  EXPECT_EQ(s.dump_attributes().substr(0, 4), "1e07");
  // 25 rows of 80 cells at two hex digits each, plus a line end: 160 + 1.
  EXPECT_EQ(s.dump_attributes().size(), 25u * 161u);
}
