// Software interrupts as programs call them: int86 and intdos go through
// the vector table, whose handlers a program can read and replace.
#include <gtest/gtest.h>

#include <cstdlib>

#include "api/the_machine.h"
#include "dos.h"

namespace {
// The machine of this test process: headless, private board, no files.
kitpc::Machine& machine() {
  static const bool configured = setenv(kitpc::options_variable, "display=8:headless", 1) == 0;
  EXPECT_TRUE(configured);
  return kitpc::the_machine();
}

REGS call(int intno, std::uint16_t ax) {
  machine();
  REGS r{};
  r.x.ax = ax;
  int86(intno, &r, &r);
  return r;
}

int calls_seen = 0;
interrupt_handler replaced = nullptr;
// A program's handler that counts its calls and hands them on.
void counting_handler(REGS* r) {
  ++calls_seen;
  if (replaced) replaced(r);
}
void answering_handler(REGS* r) { r->x.ax = 0x1234; }

// Puts a vector back as it was, whatever the test did.
struct VectorKept {
  explicit VectorKept(int n) : intno(n), handler(getvect(n)) {}
  ~VectorKept() { setvect(intno, handler); }
  int intno;
  interrupt_handler handler;
};
}  // namespace

TEST(Interrupts, TheMachineServesItsVectorsAndTheRestReturnAtOnce) {
  machine();
  for (int intno : {0x10, 0x11, 0x16, 0x1B, 0x21, 0x23, 0x24, 0x33}) EXPECT_NE(getvect(intno), nullptr) << intno;
  for (int intno : {0x00, 0x05, 0x60, 0xFF}) {
    EXPECT_EQ(getvect(intno), nullptr) << intno;
    EXPECT_EQ(call(intno, 0xBEEF).x.ax, 0xBEEF) << intno;
  }
  EXPECT_EQ(getvect(0x133), getvect(0x33));  // the number is the byte of an INT instruction
}

TEST(Interrupts, AProgramsHandlerReplacesTheMachinesAndCanHandOnToIt) {
  VectorKept kept(0x33);
  replaced = getvect(0x33);
  setvect(0x33, counting_handler);
  calls_seen = 0;
  EXPECT_EQ(call(0x33, 0).x.ax, 0xFFFF);  // the mouse driver still answers, through the program's handler
  EXPECT_EQ(calls_seen, 1);

  setvect(0x33, answering_handler);
  EXPECT_EQ(call(0x33, 0).x.ax, 0x1234);
  setvect(0x33, nullptr);
  EXPECT_EQ(call(0x33, 0).x.ax, 0);  // no driver: the registers come back as they went
}

TEST(Interrupts, IntdosIsInterrupt21) {
  VectorKept kept(0x21);
  REGS r{};
  r.h.ah = 0x7F;  // no such function
  intdos(&r, &r);
  EXPECT_EQ(r.x.cflag, 1);
  EXPECT_EQ(r.x.ax, 1);

  setvect(0x21, answering_handler);
  r = {};
  EXPECT_EQ(intdos(&r, &r), 0x1234);
  EXPECT_EQ(r.x.cflag, 0);  // the carry comes back from this call alone
}

TEST(Interrupts, DosWritesACharacterToStandardOutput) {
  kitpc::TextScreen& screen = machine().screen();
  screen.set_cursor(10, 5);
  REGS r{};
  r.h.ah = 0x02;
  r.h.dl = 'Q';
  intdos(&r, &r);
  EXPECT_EQ(screen.character(10, 5), 'Q');
  EXPECT_EQ(screen.cursor_x(), 11);
}

TEST(Interrupts, DosEndsTheProgramWithTheExitCodeInAl) {
  machine();
  REGS r{};
  r.x.ax = 0x4C07;
  EXPECT_EXIT(intdos(&r, &r), testing::ExitedWithCode(7), "");
}

TEST(Interrupts, BiosKeyboardLooksAtAKeyThenTakesIt) {
  kitpc::Keyboard& keyboard = machine().keyboard();
  while (keyboard.waiting()) keyboard.next_code();
  REGS r = call(0x16, 0x0100);
  EXPECT_NE(r.x.flags & FLAG_ZERO, 0);  // none waiting

  keyboard.press({'a', 0x1E});
  r = call(0x16, 0x0100);
  EXPECT_EQ(r.x.flags & FLAG_ZERO, 0);
  EXPECT_EQ(r.x.ax, 0x1E61);
  EXPECT_TRUE(keyboard.waiting());  // looked at, not taken
  EXPECT_EQ(call(0x16, 0x0000).x.ax, 0x1E61);
  EXPECT_FALSE(keyboard.waiting());
}

TEST(Interrupts, BiosTellsTheVideoModeAndTheEquipment) {
  REGS r = call(0x10, 0x0F00);
  EXPECT_EQ(r.h.al, 3);  // colour text, 80 columns
  EXPECT_EQ(r.h.ah, 80);
  const std::uint16_t equipment = call(0x11, 0).x.ax;
  EXPECT_EQ(equipment & 0x30, 0x20);  // colour adapter, 80 columns
  EXPECT_EQ(equipment >> 14, 1);      // one parallel port
  EXPECT_EQ(equipment & 0x01, 0);     // no floppy drive asked for
}
