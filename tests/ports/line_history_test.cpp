// The board's line history: each change of the data latch or the status
// byte kept with the driving run's time, in a ring that wraps, read the same
// by every view of the board file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "clock/clock.h"
#include "ports/board_store.h"
#include "ports/line_analyser.h"

namespace fs = std::filesystem;
using kitpc::BoardState;
using kitpc::BoardStore;
using kitpc::line_history_length;
using kitpc::LineHistory;

namespace {

void latch(BoardStore& store, std::uint8_t value) {
  store.update([&](BoardState& s) { kitpc::latch_data(s, value); });
}

TEST(LineHistory, KeepsEachChangeOfTheLinesWithTheRunsTime) {
  BoardStore store;
  kitpc::VirtualClock clock;
  clock.advance(5000);
  store.time_lines_by(&clock);
  clock.advance(1000);
  latch(store, 0x03);
  clock.advance(1000);
  latch(store, 0x03);                                  // the same pattern again: no change of a line
  store.update([](BoardState& s) { s.held = 0x01; });  // SW0 pulls status bit 6 low
  clock.advance(500);
  store.update([](BoardState& s) { s.idle_low = 0x07; });  // as it was: no change

  LineHistory history;
  store.follow_lines(history);
  ASSERT_EQ(history.edges.size(), 3u);
  EXPECT_EQ(history.edges[0].time_us, 5000) << "the lines as the run found them";
  EXPECT_EQ(history.edges[0].data, 0x00);
  EXPECT_EQ(history.edges[0].status, 0x7F);
  EXPECT_EQ(history.edges[1].time_us, 6000);
  EXPECT_EQ(history.edges[1].data, 0x03);
  EXPECT_EQ(history.edges[2].time_us, 7000);
  EXPECT_EQ(history.edges[2].status, 0x3F);
  EXPECT_EQ(store.lines_now_us(), 7500);
}

TEST(LineHistory, TheRingWrapsKeepingTheNewestAndAViewThatFellBehindStartsAgain) {
  BoardStore store;
  kitpc::VirtualClock clock;
  store.time_lines_by(&clock);
  LineHistory early, steady;
  const std::size_t changes = line_history_length + 100;
  for (std::size_t n = 1; n <= changes; ++n) {
    clock.advance(10);
    latch(store, static_cast<std::uint8_t>(n % 2 ? 0x01 : 0x02));
    if (n == 50) store.follow_lines(early);
    if (n % 1000 == 0) store.follow_lines(steady);  // a view that keeps up
  }
  LineHistory fresh;
  store.follow_lines(fresh);
  store.follow_lines(early);
  store.follow_lines(steady);
  for (const LineHistory* h : {&fresh, &early, &steady}) {
    ASSERT_EQ(h->edges.size(), line_history_length);
    EXPECT_EQ(h->count, changes + 1);
    // Oldest first, without a gap: change n at n * 10 us.
    const std::int64_t oldest = static_cast<std::int64_t>(changes + 1 - line_history_length);
    for (std::size_t i = 0; i < h->edges.size(); ++i) {
      ASSERT_EQ(h->edges[i].time_us, (oldest + static_cast<std::int64_t>(i)) * 10) << i;
      ASSERT_EQ(h->edges[i].data, (oldest + i) % 2 ? 0x01 : 0x02) << i;
    }
  }
}

// A view in another process reads the history from the file, and a switch it
// presses is timed on the driving run's clock through the run's start, which
// the file keeps; the next run begins the history anew.
TEST(LineHistory, ViewsOfTheBoardFileShareItOnTheRunsClock) {
  const fs::path file = fs::temp_directory_path() / ("kit-line-history-" + std::to_string(getpid()));
  fs::remove(file);
  {
    BoardStore run(file.string());
    BoardStore view(file.string());
    kitpc::RealClock clock;
    run.time_lines_by(&clock);
    latch(run, 0x06);
    const std::int64_t before = clock.now_us();
    view.update([](BoardState& s) { s.toggled = 0x10; });  // SW4 latched from the view
    const std::int64_t after = clock.now_us();
    LineHistory seen;
    view.follow_lines(seen);
    ASSERT_EQ(seen.edges.size(), 3u);
    EXPECT_EQ(seen.edges[1].data, 0x06);
    // To the microsecond: the run's start is kept in whole ones.
    EXPECT_GE(seen.edges[2].time_us, before - 1);
    EXPECT_LE(seen.edges[2].time_us, after + 1);
    EXPECT_EQ(seen.edges[2].status, 0x77);
    EXPECT_GE(view.lines_now_us(), after - 1);

    kitpc::LineAnalyser analyser;
    analyser.follow(view);
    analyser.step_mark_a(-1);
    ASSERT_EQ(analyser.mark_a(), seen.edges[2].time_us);

    kitpc::VirtualClock next;
    run.time_lines_by(&next);
    EXPECT_TRUE(analyser.follow(view));
    EXPECT_FALSE(analyser.mark_a()) << "a mark on the last run's times";
    const std::uint32_t old_run = seen.run;
    view.follow_lines(seen);
    EXPECT_NE(seen.run, old_run);
    ASSERT_EQ(seen.edges.size(), 1u) << "the new run's history has only the lines it found";
    EXPECT_EQ(seen.edges[0].time_us, 0);
    EXPECT_EQ(seen.edges[0].data, 0x06);
    run.time_lines_by(nullptr);
  }
  fs::remove(file);
}

}  // namespace
