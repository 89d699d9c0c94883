// clockout: the seconds 00 to 59, a count every 7000 ms, on the screen and
// in packed BCD on the outputs; a key ends it, left in the buffer, with the
// last value on the board.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;

TEST(Clockout, CountsInBcdEvery7000msAndStartsAgainAfter59) {
  const auto run = run_kit("clockout", "", {"--until", "425s"});
  EXPECT_EQ(run.exit_code, 124);
  const auto outs = run.events("out");
  ASSERT_EQ(outs.size(), 61u);
  for (int sec = 0; sec < 61; ++sec) {
    const int s = sec % 60;
    char expected[5];
    std::snprintf(expected, sizeof expected, "%04x", s + 6 * (s / 10));
    EXPECT_EQ(outs[sec].args, std::string("0378 ") + expected) << sec;
    EXPECT_NEAR(outs[sec].time_ms, 7000.0 * sec, 1) << sec;
  }
  EXPECT_EQ(run.outs()[9], "0009");
  EXPECT_EQ(run.outs()[10], "0010");
  EXPECT_EQ(run.outs()[59], "0059");
  EXPECT_EQ(run.outs()[60], "0000");
  EXPECT_EQ(run.text_at(7, 5, 11), "Time = [00]");
  EXPECT_EQ(run.text_at(1, 1, 23), std::string(23, '*'));
  EXPECT_EQ(run.text_at(1, 2, 23), "     Program Clock     ");
  EXPECT_EQ(run.text_at(1, 3, 23), " Press any key to Exit ");
  EXPECT_EQ(run.text_at(1, 4, 23), std::string(23, '*'));
}

TEST(Clockout, KeyEndsAfterTheCurrentCountWithTheLastValueLeftOn) {
  struct Case {
    const char* key_at;
    const char* last;
    const char* shown;
    double end_ms;
  };
  const Case cases[] = {
      {"3s", "0000", "[00]", 7000},
      {"100s", "0014", "[14]", 105000},
      {"419s", "0059", "[59]", 420000},  // seen after 59: no 00 is written
  };
  for (const Case& c : cases) {
    const auto run = run_kit("clockout", std::string(c.key_at) + " key x\n");
    ASSERT_EQ(run.exit_code, 0) << c.key_at << run.stderr_text;
    ASSERT_FALSE(run.outs().empty());
    EXPECT_EQ(run.outs().back(), c.last) << c.key_at;
    EXPECT_EQ(run.text_at(7, 5, 11), std::string("Time = ") + c.shown) << c.key_at;
    EXPECT_NEAR(run.log.back().time_ms, c.end_ms, 1) << c.key_at;
  }
}
