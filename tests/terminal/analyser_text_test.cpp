// The terminal board view's analyser in text: a stepper's phases as the
// columns where its lines change, the data byte's values over them, and the
// marks stepped from change to change with their interval.
#include <gtest/gtest.h>

#include <string>

#include "clock/clock.h"
#include "display/terminal/terminal_board_view.h"
#include "ports/board_store.h"

namespace {

using kitpc::analyser_text;
using kitpc::BoardState;

constexpr char high = '\xDF', low = '\xDC', change = '\xDB';

TEST(AnalyserText, AStepperPhasesAreTheColumnsWhereItsLinesChange) {
  kitpc::BoardStore store;
  kitpc::VirtualClock clock;
  store.time_lines_by(&clock);
  for (const std::uint8_t phase : {0x01, 0x02, 0x04, 0x08}) {
    clock.advance(100000);
    store.update([&](BoardState& s) { kitpc::latch_data(s, phase); });
  }
  kitpc::LineAnalyser view;
  ASSERT_TRUE(view.follow(store));
  // 2 s over 72 columns, ending at 0.5 s: the run began at column 54, the
  // phases came at columns 57, 61, 64 and 68.
  const int began = 54, phase_column[] = {57, 61, 64, 68};
  std::vector<std::string> rows = analyser_text(view);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kitpc::analyser_text_rows));
  EXPECT_EQ(rows[0], "analyser  live 2.000 s");
  EXPECT_EQ(rows[1], " D  " + std::string(began, ' ') + "00 01  02 04  08  ");
  for (int line = 0; line < 4; ++line) {
    SCOPED_TRACE(line);
    std::string expected = " D" + std::to_string(line) + " " + std::string(began, ' ');
    for (int c = began; c < kitpc::analyser_text_columns; ++c) {
      const bool rises = c == phase_column[line], falls = line < 3 && c == phase_column[line + 1];
      const bool on = c > phase_column[line] && (line == 3 || c < phase_column[line + 1]);
      expected += rises || falls ? change : on ? high : low;
    }
    EXPECT_EQ(rows[2 + line], expected);
  }
  // The status lines hold: S6, SW0's line, reads high while SW0 is up.
  EXPECT_EQ(rows[2 + 8 + 3], " S6 " + std::string(began, ' ') + std::string(18, high));
  EXPECT_EQ(rows.back().substr(0, 14), "    +--------+");

  // A on the last change, B there, then A back one change.
  view.step_mark_a(-1);
  view.mark_b_at_a();
  view.step_mark_a(-1);
  EXPECT_EQ(view.mark_a(), 300000);
  EXPECT_TRUE(view.follow(store)) << "the marks changed the view";
  rows = analyser_text(view);
  EXPECT_EQ(rows[0], "analyser  live 2.000 s   A 0.300000 s  A-B -100.0 ms");
  EXPECT_EQ(rows.back()[4 + 64], 'A');
  EXPECT_EQ(rows.back()[4 + 68], 'B');
  EXPECT_FALSE(view.follow(store)) << "nothing new";
}

}  // namespace
