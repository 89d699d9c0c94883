// step2ph and step2phb: two-phase full steps, a run each way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports/board_store.h"
#include "support/kit_run.h"

using kittest::run_kit;
using Outs = std::vector<std::string>;

TEST(Step2ph, FortyStepsEachWayLookingAtNoKeyThenAKeyEnds) {
  // The key at 10 s waits in the buffer until both runs are done.
  const auto board = testing::TempDir() + "step2ph-board";
  const auto run = run_kit("step2ph", "10s key Esc\n", {"--board", "sim:" + board});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  Outs expected;
  for (int k = 0; k < 10; ++k)
    for (const char* p : {"0003", "0006", "000c", "0009"}) expected.push_back(p);
  for (int k = 0; k < 10; ++k)
    for (const char* p : {"0009", "000c", "0006", "0003"}) expected.push_back(p);
  EXPECT_EQ(run.outs(), expected);
  const auto outs = run.events("out");
  for (std::size_t k = 0; k < outs.size(); ++k) EXPECT_NEAR(outs[k].time_ms, 5000.0 * k, 1);
  EXPECT_NEAR(run.log.back().time_ms, 400000, 1);
  EXPECT_EQ(run.text_at(35, 14, 15), "Data out = [03]");
  EXPECT_EQ(kitpc::BoardStore(board).snapshot().data, 0x03);  // the last pattern stays on
  EXPECT_EQ(run.text_at(30, 9, 26), std::string(26, '*'));
  EXPECT_EQ(run.text_at(30, 10, 26), "   Control Motor 2 Phase  ");
  EXPECT_EQ(run.text_at(30, 11, 26), "     Motor turn Right     ");
  EXPECT_EQ(run.text_at(30, 12, 26), "    Press Esc for Exit    ");
  EXPECT_EQ(run.text_at(30, 13, 26), std::string(26, '*'));
}

TEST(Step2ph, EachPatternShowsAfterItsStep) {
  struct Case {
    const char* until;
    const char* shown;
  };
  const Case cases[] = {{"4999", "               "},  {"5001", "Data out = [03]"},  {"10001", "Data out = [06]"},
                        {"15001", "Data out = [12]"}, {"20001", "Data out = [09]"}, {"205001", "Data out = [09]"},
                        {"210001", "Data out = [12]"}};
  for (const Case& c : cases) {
    const auto run = run_kit("step2ph", "", {"--until", c.until});
    EXPECT_EQ(run.exit_code, 124);
    EXPECT_EQ(run.text_at(35, 14, 15), c.shown) << c.until;
  }
}

TEST(Step2phb, MinusTurnsItBackAndEscEnds) {
  // Esc in the first run is read and ignored; - ends it after its step;
  // the second run starts at the next index and walks the table backwards;
  // x is ignored; Esc ends after the step and puts the outputs off.
  const auto run = run_kit("step2phb", "1000 key Esc\n7000 key -\n10s key x\n23s key Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.outs(), (Outs{"0003", "0006", "000c", "0009", "000c", "0006", "0003", "0009", "0000"}));
  const auto outs = run.events("out");
  for (std::size_t k = 0; k < outs.size(); ++k) EXPECT_NEAR(outs[k].time_ms, 3000.0 * k, 1);
  EXPECT_EQ(run.text_at(35, 14, 15), "Data out = [09]");
}

TEST(Step2phb, ShowsEachPatternAfterItsStep) {
  const auto run = run_kit("step2phb", "", {"--until", "9001"});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(run.outs(), (Outs{"0003", "0006", "000c", "0009"}));
  EXPECT_EQ(run.text_at(35, 14, 15), "Data out = [12]");
  EXPECT_EQ(run.text_at(30, 10, 26), "   Control Motor 2 Phase  ");
}
