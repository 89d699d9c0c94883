// motorleft, motorleftb and motorright: one phase on at a time through a
// fixed table until a key, which puts the outputs off and is left waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;
using Outs = std::vector<std::string>;

namespace {
// What sets the three programs apart, so that one set of tests serves them all. The table has four
// patterns; the fifth entry of first_five shows it starting over.
struct Motor {
  const char* name;
  int step_ms;
  Outs first_five;
  int text_x, text_y;
  bool shown_before_the_wait;
  const char* turn_line;
  const char* exit_line;
};

const Motor motors[] = {
    {"motorleft",
     500,
     {"0001", "0002", "0004", "0008", "0001"},
     36,
     15,
     false,
     "     Motor turn Left       ",
     "   Press Any key to Exit   "},
    {"motorleftb",
     3000,
     {"0001", "0002", "0004", "0008", "0001"},
     36,
     15,
     false,
     "     Motor turn Left       ",
     "   Press Any key to Exit   "},
    {"motorright",
     3000,
     {"0008", "0004", "0002", "0001", "0008"},
     35,
     14,
     true,
     "     Motor turn Right       ",
     "   Press any key for Exit   "},
};

std::string at_ms(double ms) { return std::to_string(ms) + "ms"; }

// Has to stand in Motor's own namespace, where gtest finds it by argument lookup; without it a
// failure message would show the raw bytes of the struct.
void PrintTo(const Motor& m, std::ostream* os) { *os << m.name; }
}  // namespace

class FreeRunningMotor : public ::testing::TestWithParam<Motor> {};

TEST_P(FreeRunningMotor, StepsThroughItsTableAtItsRate) {
  const Motor& m = GetParam();
  // Halfway through the fifth step: at 500 ms a step the run stops at 2250 ms, after writes at 0,
  // 500, 1000, 1500 and 2000.
  const auto run = run_kit(m.name, "", {"--until", at_ms(4.5 * m.step_ms)});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(run.outs(), m.first_five);
  const auto outs = run.events("out");
  for (std::size_t k = 0; k < outs.size(); ++k) EXPECT_NEAR(outs[k].time_ms, 1.0 * m.step_ms * k, 1);
  EXPECT_EQ(run.text_at(30, 10, 27), std::string(27, '*'));
  // The width comes from the text itself, as motorright's lines are 28 characters and the others'
  // 27.
  EXPECT_EQ(run.text_at(30, 11, static_cast<int>(std::string(m.turn_line).size())), m.turn_line);
  EXPECT_EQ(run.text_at(30, 12, static_cast<int>(std::string(m.exit_line).size())), m.exit_line);
  EXPECT_EQ(run.text_at(30, 13, 27), std::string(27, '*'));
}

TEST_P(FreeRunningMotor, FirstPatternShowsBeforeOrAfterItsWait) {
  const Motor& m = GetParam();
  const auto early = run_kit(m.name, "", {"--until", at_ms(0.5 * m.step_ms)});
  const std::string first = m.first_five.front() == "0001" ? "Data out = [1]" : "Data out = [8]";
  EXPECT_EQ(early.text_at(m.text_x, m.text_y, 14), m.shown_before_the_wait ? first : std::string(14, ' '));
  const auto late = run_kit(m.name, "", {"--until", at_ms(1.5 * m.step_ms)});
  // After one and a half steps motorright already shows its second pattern, 4, while the other two
  // have only just shown their first.
  EXPECT_EQ(late.text_at(m.text_x, m.text_y, 14), m.shown_before_the_wait ? "Data out = [4]" : first);
}

TEST_P(FreeRunningMotor, KeyPutsTheOutputsOffAfterTheCurrentStep) {
  const Motor& m = GetParam();
  // The key falls within the third step, which still runs to its end. At 500 ms a step it comes at
  // 1200 ms, after the write at 1000, and the outputs go off at 1500.
  const auto run = run_kit(m.name, "+" + at_ms(2.4 * m.step_ms) + " key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  Outs expected(m.first_five.begin(), m.first_five.begin() + 3);
  expected.push_back("0000");
  EXPECT_EQ(run.outs(), expected);
  EXPECT_NEAR(run.events("out").back().time_ms, 3.0 * m.step_ms, 1);
}

// Names each case after its program, which works because gtest accepts letters and digits in test
// names.
INSTANTIATE_TEST_SUITE_P(Programs, FreeRunningMotor, ::testing::ValuesIn(motors),
                         [](const ::testing::TestParamInfo<Motor>& p) { return std::string(p.param.name); });
