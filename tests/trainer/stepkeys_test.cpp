// stepkeys: L and R run the stepping motor in half steps until the next
// key; any other key stops it, Esc ends the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;
using Outs = std::vector<std::string>;

TEST(Stepkeys, EscAsTheFirstKeyStopsAndEnds) {
  const auto run = run_kit("stepkeys", "500 key Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  // Esc writes the off pattern twice, once as a key that stops the motor and once as the program
  // ends.
  EXPECT_EQ(run.outs(), (Outs{"0000", "0000"}));
  EXPECT_EQ(run.text_at(25, 8, 33), std::string(33, '*'));
  EXPECT_EQ(run.text_at(25, 9, 33), "   Press L for Turn  Left Motor  ");
  // This line of the menu is one character wider than the others.
  EXPECT_EQ(run.text_at(25, 11, 34), "   Press any   key for Turn OFF   ");
  EXPECT_EQ(run.text_at(25, 12, 33), "   Press Esc   to  Exit Program  ");
  EXPECT_EQ(run.text_at(25, 13, 33), std::string(33, '*'));
  EXPECT_EQ(run.text_at(30, 17, 23), "     Motor Stop!       ");
}

TEST(Stepkeys, RunsFollowTheKeys) {
  struct Case {
    const char* what;
    const char* script;
    Outs outs;
  };
  // A run writes a pattern every 100 ms and acts on a key at its next step. In the first case L
  // writes at 0, 100 and 200 ms, x at 250 adds one 0000, and Esc adds its two. A switch of
  // direction writes no 0000 between the runs: with R at 150 ms, the left run's 0003 is followed
  // directly by 0009.
  const Case cases[] = {
      {"a left run, stopped by another key",
       "0 key L\n250 key x\n1000 key Esc\n",
       {"0001", "0003", "0002", "0000", "0000", "0000"}},
      {"left then R: straight into a right run at its first pattern",
       "0 key l\n150 key R\n420 key x\n1000 key Esc\n",
       {"0001", "0003", "0009", "0008", "000c", "0000", "0000", "0000"}},
      {"right then L: straight into a left run",
       "0 key r\n150 key l\n250 key Esc\n",
       {"0009", "0008", "0001", "0000", "0000"}},
      {"a right run, stopped by another key", "0 key R\n50 key x\n500 key Esc\n", {"0009", "0000", "0000", "0000"}},
      {"a right run ended by Esc", "0 key R\n150 key Esc\n", {"0009", "0008", "0000", "0000"}},
      // Ins comes as 0, which stops the left run, and its scan code 0x52,
      // which is R.
      {"an extended key is two keys",
       "0 key L\n50 key Ins\n320 key Esc\n",
       {"0001", "0000", "0009", "0008", "000c", "0000", "0000"}},
  };
  for (const Case& c : cases) {
    const auto run = run_kit("stepkeys", c.script);
    ASSERT_EQ(run.exit_code, 0) << c.what << run.stderr_text;
    EXPECT_EQ(run.outs(), c.outs) << c.what;
    // Each script ends with Esc, so the stop text is on the screen whatever ran before.
    EXPECT_EQ(run.text_at(30, 17, 23), "     Motor Stop!       ") << c.what;
  }
}

TEST(Stepkeys, RunsStepEvery100msWithAMovingArrow) {
  struct Case {
    const char* key;
    const char* text;
    Outs outs;
    int arrow_x;  // third step, i = 2: 43 - i left, 36 + i right
  };
  const Case cases[] = {
      {"L", "   Motor Turn Left   ", {"0001", "0003", "0002"}, 41},
      {"r", "   Motor Turn Right  ", {"0009", "0008", "000c"}, 38},
  };
  for (const Case& c : cases) {
    // Stops between the third step at 200 ms and the fourth at 300, so the arrow stands where i =
    // 2 put it.
    const auto run = run_kit("stepkeys", std::string("0 key ") + c.key + "\n", {"--until", "250"});
    EXPECT_EQ(run.exit_code, 124);
    EXPECT_EQ(run.outs(), c.outs) << c.key;
    const auto outs = run.events("out");
    for (std::size_t k = 0; k < outs.size(); ++k) EXPECT_NEAR(outs[k].time_ms, 100.0 * k, 1) << c.key;
    EXPECT_EQ(run.text_at(30, 17, 21), c.text);
    EXPECT_EQ(run.text_at(c.arrow_x, 15, 1), c.key[0] == 'L' ? "<" : ">");
    EXPECT_EQ(run.attr_at(c.arrow_x, 15), 0x02);                                 // colour i
    // The arrow of i = 1 was at 42 on the left run and at 37 on the right run, one column behind
    // the present 41 and 38. If it were not blanked, the arrows would leave a trail.
    EXPECT_EQ(run.text_at(c.arrow_x + (c.key[0] == 'L' ? 1 : -1), 15, 1), " ");  // the step before blanked
  }
}
