// The mouse driver as programs call it, through int86(0x33) with its
// registers, fed by the host's pointer and button.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dos.h"
#include "graphics.h"
#include "api/the_machine.h"

using kitpc::Machine;

namespace {
// The machine of this test process: headless, private board, no files.
Machine& machine() {
  static const bool configured = setenv(kitpc::options_variable, "display=8:headless", 1) == 0;
  EXPECT_TRUE(configured);
  return kitpc::the_machine();
}

REGS call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  REGS r{};
  r.x.ax = ax;
  r.x.bx = bx;
  r.x.cx = cx;
  r.x.dx = dx;
  REGS out{};
  int86(0x33, &r, &out);
  return out;
}

void click(int x, int y) {
  machine().mouse().host_move(x, y);
  machine().mouse().host_button(true);
  machine().mouse().host_button(false);
}

class MouseDriver : public testing::Test {
 protected:
  void SetUp() override {
    machine().mouse().host_move(0, 0);
    const REGS r = call(0);
    ASSERT_EQ(r.x.ax, 0xFFFF);  // installed
    ASSERT_EQ(r.x.bx, 2);       // buttons
  }
};
}  // namespace

TEST_F(MouseDriver, PressCountIsSinceTheLastQueryWithThePositionOfTheLastPress) {
  REGS r = call(5, 0);
  EXPECT_EQ(r.x.bx, 0);

  click(100, 200);
  click(300, 400);  // two clicks between two queries
  r = call(5, 0);
  EXPECT_EQ(r.x.bx, 2);
  EXPECT_EQ(r.x.cx, 300);
  EXPECT_EQ(r.x.dx, 400);
  r = call(5, 0);
  EXPECT_EQ(r.x.bx, 0);  // the query cleared the count
  EXPECT_EQ(r.x.cx, 300);

  // A press held down counts once; moving afterwards does not change where it was.
  machine().mouse().host_move(50, 60);
  machine().mouse().host_button(true);
  machine().mouse().host_move(70, 80);
  r = call(5, 0);
  EXPECT_EQ(r.x.ax & 1, 1);  // still down
  EXPECT_EQ(r.x.bx, 1);
  EXPECT_EQ(r.x.cx, 50);
  EXPECT_EQ(r.x.dx, 60);
  machine().mouse().host_button(false);
  EXPECT_EQ(call(5, 0).x.bx, 0);

  // Another button's query neither reports nor clears the left one's presses.
  click(10, 10);
  EXPECT_EQ(call(5, 1).x.bx, 0);
  EXPECT_EQ(call(5, 0).x.bx, 1);
}

TEST_F(MouseDriver, PositionAndButtonsNowAreFunctionThree) {
  machine().mouse().host_move(639, 0);
  REGS r = call(3);
  EXPECT_EQ(r.x.cx, 639);
  EXPECT_EQ(r.x.dx, 0);
  EXPECT_EQ(r.x.bx, 0);
  machine().mouse().host_button(true);
  EXPECT_EQ(call(3).x.bx, 1);
  machine().mouse().host_button(false);
  call(5, 0);
}

TEST_F(MouseDriver, ShowAndHideNest) {
  struct Step {
    std::uint16_t function;
    bool shown_after;
  };
  // After a reset the cursor is hidden; a show while shown changes nothing,
  // so one hide then hides it again; two hides need two shows.
  const Step steps[] = {{1, true}, {1, true}, {2, false}, {2, false}, {1, false}, {1, true}, {0, false}, {1, true}};
  for (const Step& s : steps) {
    call(s.function);
    EXPECT_EQ(machine().mouse().cursor_shown(), s.shown_after) << "after function " << s.function;
    EXPECT_EQ(machine().graphics().cursor_shown(), s.shown_after);
  }
}

TEST_F(MouseDriver, RangesHoldTheCursorUntilReset) {
  call(7, 0, 560, 280);  // given the wrong way round
  call(8, 0, 150, 410);
  struct Case {
    int host_x, host_y, x, y;
  };
  const Case cases[] = {{0, 0, 280, 150}, {639, 479, 560, 410}, {300, 200, 300, 200}, {280, 410, 280, 410}};
  for (const Case& c : cases) {
    machine().mouse().host_move(c.host_x, c.host_y);
    const REGS r = call(3);
    EXPECT_EQ(r.x.cx, c.x);
    EXPECT_EQ(r.x.dx, c.y);
  }
  click(10, 470);  // a press outside the range is where the cursor was held
  REGS r = call(5, 0);
  EXPECT_EQ(r.x.cx, 280);
  EXPECT_EQ(r.x.dx, 410);

  call(0);
  machine().mouse().host_move(10, 470);
  r = call(3);
  EXPECT_EQ(r.x.cx, 10);
  EXPECT_EQ(r.x.dx, 470);
}

TEST_F(MouseDriver, OtherInterruptsAndFunctionsLeaveTheRegisters) {
  call(7, 0, 100, 200);
  REGS in{};
  REGS out{};
  int86(0x10, &in, &out);  // AX 0, but not to the mouse driver: no reset
  machine().mouse().host_move(0, 0);
  EXPECT_EQ(call(3).x.cx, 100);
  in.x.ax = 0x0B;
  in.x.cx = 1234;
  EXPECT_EQ(int86(0x33, &in, &out), 0x0B);
  EXPECT_EQ(out.x.cx, 1234);
}
