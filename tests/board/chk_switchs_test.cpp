// chk_switchs over the status bytes that matter, on the virtual PC of this
// test process (headless, its own board).
#include <gtest/gtest.h>

#include <cstdlib>

#include "board.h"
#include "api/the_machine.h"
#include "pc.h"

namespace {
const bool headless = [] { return setenv("KIT_PC_OPTIONS", "display=8:headless", 1) == 0; }();

void set_status(int byte) {
  kitpc::the_machine().board_store()->update(
      [&](kitpc::BoardState& s) { s.status_override = static_cast<std::int16_t>(byte); });
}
}  // namespace

TEST(ChkSwitchs, DecodesEverySwitchFromTheStatusByte) {
  ASSERT_TRUE(headless);
  struct Case {
    int status;
    signed char sw0, sw1, sw2, sw3, sw4;
  };
  const Case cases[] = {
      {0x7F, 0, 0, 0, 0, 0}, {0x7E, 0, 0, 0, 0, 0}, {0xFF, 0, 1, 0, 0, 0}, {0xFE, 0, 1, 0, 0, 0}, {0x3F, 1, 0, 0, 0, 0},
      {0x5F, 0, 0, 1, 0, 0}, {0x6F, 0, 0, 0, 1, 0}, {0x77, 0, 0, 0, 0, 1}, {0x87, 1, 1, 1, 1, 1}, {0x00, 1, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    set_status(c.status);
    chk_switchs();
    EXPECT_EQ(psw, static_cast<signed char>(~c.status)) << std::hex << c.status;
    const signed char expected[5] = {c.sw0, c.sw1, c.sw2, c.sw3, c.sw4};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(sw[n], expected[n]) << "status " << std::hex << c.status << " SW" << n;
  }
}

TEST(BoardSequences, TablesAndBcdAsTheProgramsUseThem) {
  EXPECT_EQ(half_step[5], 0x0C);
  EXPECT_EQ(full_step_door[2], static_cast<signed char>(0xC0));
  EXPECT_EQ(running_light[7], static_cast<signed char>(0x80));
  EXPECT_EQ(bcd_seconds(0), 0x00);
  EXPECT_EQ(bcd_seconds(9), 0x09);
  EXPECT_EQ(bcd_seconds(10), 0x10);
  EXPECT_EQ(bcd_seconds(59), 0x59);
}

TEST(Outport, WidensSignedPatternsToTheWord) {
  outport(888, static_cast<signed char>(0x80));
  auto& m = kitpc::the_machine();
  EXPECT_EQ(m.board_store()->snapshot().data, 0x80);
  EXPECT_EQ(inport(888) & 0xFF, 0x80);
}
