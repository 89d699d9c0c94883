// ledswitch and stepswitch, run through kit headless as a student would run
// them, switches and keys from a script; checked on the log, the screen and
// the attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/kit_run.h"

using kittest::run_kit;

namespace {

// What differs between the two programs; everything else they share.
struct Sequencer {
  const char* name;
  const char* left_text;
  const char* right_text;
  const char* off_text;
  int data_x;  // column of the pattern shown
  const char* first_left_shown;
  const char* first_right_written;
  int left_marker_star;  // column of the star on the first left step
  int stop_writes;       // how many times the stop routine writes 0
  int title_attr, menu_attr;
};

const Sequencer sequencers[] = {
    {"ledswitch", "< Turn  Left  LED >", "< Turn  Right LED >", "<  Turn  off LED  >", 42, "[0001]", "ff80", 42, 1,
     0x1E, 0x2F},
    {"stepswitch", "< Turn  Left  Motor >", "< Turn  Right Motor >", "<  Turn  off Motor  >", 44, "[01]", "0009", 44, 2,
     0x4D, 0x1A},
};

void PrintTo(const Sequencer& s, std::ostream* os) { *os << s.name; }

class SwitchSequencer : public ::testing::TestWithParam<Sequencer> {};

std::vector<double> out_times(const kittest::Run& run) {
  std::vector<double> t;
  for (const auto& l : run.events("out")) t.push_back(l.time_ms);
  return t;
}

std::vector<std::string> sounds(const kittest::Run& run) {
  std::vector<std::string> s;
  for (const auto& l : run.events("sound")) s.push_back(l.args);
  return s;
}

}  // namespace

TEST_P(SwitchSequencer, StartScreenWaitsForASwitchAndEndsOnAKey) {
  const Sequencer& p = GetParam();
  const auto run = run_kit(p.name, "500 key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.outs().empty());  // the board is not touched at start
  EXPECT_EQ(run.text_at(30, 21, 21), "[ Delay Time = 3000 ]");
  EXPECT_EQ(run.attr_at(30, 21), 0x0F);
  EXPECT_EQ(run.text_at(25, 7, 1), "\u2550");
  EXPECT_EQ(run.attr_at(25, 7), p.title_attr);
  EXPECT_EQ(run.attr_at(25, 9), p.menu_attr);
  EXPECT_EQ(run.text_at(25, 9, 13), " Press SW[0] ");
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back().word, "exit");
}

TEST_P(SwitchSequencer, FirstLeftStepThenAKeyLeavesThePatternOn) {
  const Sequencer& p = GetParam();
  const auto run = run_kit(p.name, "0 sw 0 down\n100 sw 0 up\n1000 key q\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.outs(), std::vector<std::string>{"0001"});
  EXPECT_EQ(sounds(run), std::vector<std::string>{"400"});
  ASSERT_EQ(run.events("nosound").size(), 1u);
  EXPECT_EQ(run.text_at(p.data_x, 17, static_cast<int>(std::strlen(p.first_left_shown))), p.first_left_shown);
  EXPECT_EQ(run.text_at(45, 21, 4), "2000");
  EXPECT_EQ(run.text_at(30, 16, static_cast<int>(std::strlen(p.left_text))), p.left_text);
  EXPECT_EQ(run.attr_at(30, 16), 0x04);
  EXPECT_EQ(run.text_at(p.left_marker_star, 19, 1), "*");
  EXPECT_EQ(run.attr_at(p.left_marker_star, 19), 0x02);  // colour i + 2 with i = 0
}

TEST_P(SwitchSequencer, FirstRightStep) {
  const Sequencer& p = GetParam();
  const auto run = run_kit(p.name, "0 sw 1 down\n100 sw 1 up\n1000 key q\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.outs(), std::vector<std::string>{p.first_right_written});
  EXPECT_EQ(sounds(run), std::vector<std::string>{"399"});  // (2000 / 15) * 1 * 3
  EXPECT_EQ(run.attr_at(30, 16), 0x03);
}

TEST_P(SwitchSequencer, ToneFollowsTheStepAndZeroKeepsIt) {
  const Sequencer& p = GetParam();
  const auto run = run_kit(p.name, "0 sw 0 down\n100 sw 0 up\n17000 key q\n");
  EXPECT_EQ(sounds(run), (std::vector<std::string>{"400", "800", "1200", "1600", "2000", "2400", "2800", "0", "400"}));
  // 2000 ms a step, the switches looked at only between steps.
  const auto t = out_times(run);
  ASSERT_EQ(t.size(), 9u);
  for (std::size_t n = 1; n < t.size(); ++n) EXPECT_NEAR(t[n] - t[n - 1], 2000.0, 0.1);
}

TEST_P(SwitchSequencer, HoldingSpeedSwitchesStopsAtTheBounds) {
  const Sequencer& p = GetParam();
  // SW3 held through a left run: +10 a step up to 3000 and no further.
  auto run = run_kit(p.name, "0 sw 0 down\n0 sw 3 down\n100 sw 0 up\n400s key q\n");
  auto t = out_times(run);
  ASSERT_GT(t.size(), 110u);
  EXPECT_NEAR(t[1] - t[0], 2000.0, 0.1);
  EXPECT_NEAR(t[2] - t[1], 2010.0, 0.1);
  EXPECT_NEAR(t.back() - t[t.size() - 2], 3000.0, 0.1);
  EXPECT_EQ(run.text_at(45, 21, 4), "3000");

  // SW2 held: -10 a step down to 30; then SW3 too: the left run settles at 40.
  run = run_kit(p.name, "0 sw 0 down\n0 sw 2 down\n100 sw 0 up\n220s sw 3 down\n221s key q\n");
  t = out_times(run);
  ASSERT_GT(t.size(), 230u);
  std::size_t at_30 = 0;
  for (std::size_t n = 1; n < t.size(); ++n) {
    const double gap = t[n] - t[n - 1];
    EXPECT_GE(std::lround(gap), 30);
    if (std::lround(gap) == 30 && !at_30) at_30 = n;
  }
  EXPECT_GT(at_30, 190u);
  EXPECT_EQ(std::lround(t.back() - t[t.size() - 2]), 40);
  EXPECT_EQ(std::lround(t[t.size() - 2] - t[t.size() - 3]), 40);
  EXPECT_EQ(run.text_at(45, 21, 4), "0040");

  // The same in a right run settles at 35.
  run = run_kit(p.name, "0 sw 1 down\n0 sw 2 down\n100 sw 1 up\n220s sw 3 down\n221s key q\n");
  t = out_times(run);
  EXPECT_EQ(std::lround(t.back() - t[t.size() - 2]), 35);
  EXPECT_EQ(run.text_at(45, 21, 4), "0035");
}

TEST_P(SwitchSequencer, Sw1DuringALeftRunTurnsAtOnce) {
  const Sequencer& p = GetParam();
  const auto run = run_kit(p.name, "0 sw 0 down\n100 sw 0 up\n1000 sw 1 down\n2500 sw 1 up\n3000 key q\n");
  ASSERT_EQ(run.exit_code, 0);
  const auto outs = run.outs();
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0], "0001");
  EXPECT_EQ(outs[1], p.first_right_written);  // right run from its first pattern
  const auto t = out_times(run);
  EXPECT_NEAR(t[1], 2000.0, 1.0);  // in the same pass, right after the left step ended
  EXPECT_EQ(run.attr_at(30, 16), 0x03);
}

TEST_P(SwitchSequencer, Sw4DuringARunSwitchesOffAndSilences) {
  const Sequencer& p = GetParam();
  const auto run = run_kit(p.name, "0 sw 0 down\n100 sw 0 up\n1000 sw 4 down\n2100 sw 4 up\n3000 key q\n");
  ASSERT_EQ(run.exit_code, 0);
  // The run ends after its step, the tone stops, then the outputs go off; while
  // SW4 stays down the stop routine runs on every pass of the main loop.
  ASSERT_GE(run.log.size(), 4u);
  EXPECT_EQ(run.log[0].args, "0378 0001");
  EXPECT_EQ(run.log[1].word, "sound");
  EXPECT_EQ(run.log[2].word, "nosound");
  const auto outs = run.outs();
  ASSERT_GE(outs.size(), 1u + p.stop_writes);
  for (std::size_t n = 1; n < outs.size(); ++n) EXPECT_EQ(outs[n], "0000");
  EXPECT_EQ((outs.size() - 1) % p.stop_writes, 0u);
  EXPECT_LE(run.events("out").back().time_ms, 2100.1);
  EXPECT_EQ(run.events("sound").size(), 1u);
  EXPECT_EQ(run.text_at(30, 16, static_cast<int>(std::strlen(p.off_text))), p.off_text);
  EXPECT_EQ(run.attr_at(30, 16), 0x0F);
}

INSTANTIATE_TEST_SUITE_P(Programs, SwitchSequencer, ::testing::ValuesIn(sequencers),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Ledswitch, EighthLeftStepLightsLed7AndShowsTheWidenedPattern) {
  const auto run = run_kit("ledswitch", "0 sw 0 down\n100 sw 0 up\n15000 key q\n");
  const auto outs = run.outs();
  ASSERT_EQ(outs.size(), 8u);
  EXPECT_EQ(outs, (std::vector<std::string>{"0001", "0002", "0004", "0008", "0010", "0020", "0040", "ff80"}));
  EXPECT_EQ(run.text_at(42, 17, 6), "[ff80]");
}

TEST(Stepswitch, MarkerMovesLeftAndLeavesTheOldStarAfterTheWrap) {
  const auto run = run_kit("stepswitch", "0 sw 0 down\n100 sw 0 up\n17000 key q\n");
  EXPECT_EQ(run.outs(),
            (std::vector<std::string>{"0001", "0003", "0002", "0006", "0004", "000c", "0008", "0009", "0001"}));
  EXPECT_EQ(run.text_at(36, 19, 10), " *      * ");
  EXPECT_EQ(run.text_at(44, 17, 4), "[01]");
}

TEST(Kit, RunsAProgramFromFilesAsAUserWould) {
  // A script file in; the log, screen and attributes files out; exit 124 when the script stops the run.
  const auto run = run_kit("stepswitch", "# start, then stop\n0 sw 0 down\n+100ms sw 0 up\n2.5s stop\n");
  EXPECT_EQ(run.exit_code, 124);
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back().word, "stop");
  EXPECT_NEAR(run.log.back().time_ms, 2500.0, 0.01);
  EXPECT_EQ(run.screen.size(), 25u);
  EXPECT_EQ(run.attrs.size(), 25u);
  EXPECT_EQ(run.attrs[0].size(), 160u);
}
