// stepmotor: whole status bytes choose the action and keep a run going;
// runs never look at the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;
using Outs = std::vector<std::string>;

TEST(Stepmotor, StartScreenAndAKeyWhilePollingEndsWithTheBoardUntouched) {
  const auto run = run_kit("stepmotor", "500 key x\n", {"--idle", "7F"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.outs().empty());
  for (int x : {25, 56}) {
    EXPECT_EQ(run.text_at(x, 7, 1), "\u2550");
    EXPECT_EQ(run.text_at(x, 14, 1), "\u2550");
  }
  EXPECT_EQ(run.text_at(25, 8, 32), " PROGRAM CONTROL STEPPING MOTOR ");
  EXPECT_EQ(run.attr_at(25, 7), 0x2E);
  EXPECT_EQ(run.attr_at(25, 8), 0x2E);
  EXPECT_EQ(run.text_at(25, 9, 32), " Press  SW[0]  Trun Off   Motor ");
  EXPECT_EQ(run.text_at(25, 13, 32), " Press  SW[4]  for Exit Program ");
  EXPECT_EQ(run.attr_at(25, 9), 0x2A);
  EXPECT_EQ(run.attr_at(25, 14), 0x2A);
  EXPECT_EQ(run.attr_at(1, 1), 0x07);  // cleared before the colours were set
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back().word, "exit");
  EXPECT_NEAR(run.log.back().time_ms, 500, 1);
}

TEST(Stepmotor, BytesOutsideTheDispatchTableDoNothing) {
  // 0x3F is SW0 with the idle bits 111, 0x6E SW3 with 110: neither is compared.
  const auto run = run_kit("stepmotor", "0 status 0x3F\n1000 status 0x6E\n2000 status 0x7F\n3000 key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.outs().empty());
  EXPECT_EQ(run.text_at(30, 16, 20), std::string(20, ' '));
}

TEST(Stepmotor, SeventySevenWhilePollingEndsAtOnceWithTheOutputsUntouched) {
  const auto run = run_kit("stepmotor", "0 status 0x3E\n1000 status 0x6E\n3000 status 0x77\n9000 key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.outs(), Outs{"0001"});  // the right run's first step stays on
  EXPECT_NEAR(run.log.back().time_ms, 3000, 1);
}

TEST(Stepmotor, HeldOffByteStopsOnEveryPass) {
  const auto run = run_kit("stepmotor", "0 status 0x7E\n1ms status 0x7F\n1000 key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const Outs outs = run.outs();
  ASSERT_GT(outs.size(), 2u);
  for (const auto& o : outs) EXPECT_EQ(o, "0000");
  EXPECT_EQ(run.text_at(30, 16, 20), "< Trun  off  Motor >");
  EXPECT_EQ(run.text_at(31, 17, 17), "Data out = [0000]");
  EXPECT_EQ(run.attr_at(30, 16), 0x0F);
}

TEST(Stepmotor, LeftRunGoesOnThroughItsBytesAndIgnoresTheKeyboard) {
  // 0x5E starts it; 0xFF and 0x5F keep it going; the key at 3000 waits
  // until 0x6E (no dispatch byte) has ended the run at 8000.
  const auto run = run_kit("stepmotor",
                           "0 status 0x5E\n1000 status 0xFF\n3000 key x\n3500 status 0x5F\n"
                           "7000 status 0x6E\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.outs(), (Outs{"0009", "0008", "000c", "0004"}));
  const auto outs = run.events("out");
  for (std::size_t k = 0; k < outs.size(); ++k) EXPECT_NEAR(outs[k].time_ms, 2000.0 * k, 1);
  EXPECT_NEAR(run.log.back().time_ms, 8000, 1);
  EXPECT_EQ(run.text_at(30, 16, 20), "< Trun  Left Motor >");
  EXPECT_EQ(run.attr_at(30, 16), 0x04);
  EXPECT_EQ(run.text_at(31, 17, 17), "Data out = [0004]");
  EXPECT_EQ(run.attr_at(42, 17), 0x04);  // the marker colour of the step before
  // Fourth step, i = 3: the arrows at 43 - i and 44 - i, in colour i + 2.
  EXPECT_EQ(run.text_at(38, 19, 6), "  <<  ");
  EXPECT_EQ(run.attr_at(40, 19), 0x05);
  EXPECT_EQ(run.text_at(44, 19, 1), " ");  // the arrows of the step before are blanked
}

TEST(Stepmotor, LeftRunEndingOnTheOffByteIsFollowedByTheStop) {
  const auto run = run_kit("stepmotor", "0 status 0x5E\n1000 status 0x7E\n2001 status 0x7F\n3000 key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const Outs outs = run.outs();
  ASSERT_GT(outs.size(), 1u);
  EXPECT_EQ(outs.front(), "0009");
  for (std::size_t k = 1; k < outs.size(); ++k) EXPECT_EQ(outs[k], "0000");
  EXPECT_NEAR(run.events("out")[1].time_ms, 2000, 1);
}

TEST(Stepmotor, RightRunKeepsOnlyItsOwnBytes) {
  struct Case {
    const char* script;
    Outs outs;
    double end_ms;
  };
  const Case cases[] = {
      // 0xFF (SW1 held) keeps a left run going but ends a right one.
      {"0 status 0x3E\n1000 status 0xFF\n3000 key x\n", {"0001"}, 3000},
      // 0x6F keeps it going; 0x77 ends the run and then the program, with no
      // further dispatch and the last pattern left on.
      {"0 status 0x3E\n1000 status 0x6F\n3000 status 0x77\n", {"0001", "0003"}, 4000},
  };
  for (const Case& c : cases) {
    const auto run = run_kit("stepmotor", c.script);
    ASSERT_EQ(run.exit_code, 0) << c.script << run.stderr_text;
    EXPECT_EQ(run.outs(), c.outs) << c.script;
    EXPECT_NEAR(run.log.back().time_ms, c.end_ms, 1) << c.script;
    EXPECT_EQ(run.text_at(30, 16, 20), "< Trun Right Motor >");
    EXPECT_EQ(run.attr_at(30, 16), 0x03);
  }
}

TEST(Stepmotor, RightRunMarkerMovesRight) {
  const auto run = run_kit("stepmotor", "0 status 0x3E\n1000 status 0x7F\n5000 status 0x6E\n7000 key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.outs(), (Outs{"0001", "0003", "0002"}));
  // Third step, i = 2: arrows at 34 + i and 35 + i in colour i + 1.
  EXPECT_EQ(run.text_at(34, 19, 6), "  >>  ");
  EXPECT_EQ(run.attr_at(36, 19), 0x03);
  EXPECT_EQ(run.text_at(31, 17, 17), "Data out = [0002]");
}
