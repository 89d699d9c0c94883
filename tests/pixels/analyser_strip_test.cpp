// The board panel's logic analyser on the virtual clock: a stepper's phases
// drawn as edges where their times fall, the marks' numbers, pause, zoom,
// and the few drawings it asks for at rest.
#include "display/pixels/analyser_strip.h"

#include <gtest/gtest.h>

#include "clock/clock.h"
#include "display/pixels/board_panel.h"
#include "ports/board_store.h"

namespace {

using kitpc::AnalyserStrip;
using kitpc::BoardPanel;
using kitpc::BoardState;
using Key = kitpc::BoardPanel::AnalyserKey;

class AnalyserStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.time_lines_by(&clock_);
    store_.update([](BoardState& s) { kitpc::select_module(s, kitpc::Module::stepper); });
  }
  // The stepper's four phases of one-phase full step, 100 ms apart, from 100 ms.
  void four_phases() {
    for (const std::uint8_t phase : {0x01, 0x02, 0x04, 0x08}) {
      clock_.advance_to(clock_.now_us() + 100000);
      store_.update([&](BoardState& s) { kitpc::latch_data(s, phase); });
    }
  }
  const kitpc::Canvas& draw() {
    panel_.draw(canvas_, 0, static_cast<std::uint32_t>(clock_.now_us() / 1000));
    return canvas_;
  }
  std::uint32_t background() const {
    return canvas_.at(AnalyserStrip::left + 1, AnalyserStrip::top + AnalyserStrip::height - 1);
  }
  bool lit(int x, int y) const { return canvas_.at(x, y) != background(); }
  // Line `line` has a rising or falling edge drawn at panel column x.
  bool edge_at(int line, int x) const {
    for (int y = AnalyserStrip::high_y(line) + 1; y < AnalyserStrip::low_y(line); ++y)
      if (!lit(x, y)) return false;
    return true;
  }
  bool high_at(int line, int x) const {
    return lit(x, AnalyserStrip::high_y(line)) && !lit(x, AnalyserStrip::low_y(line));
  }
  int x_of(std::int64_t us) const { return AnalyserStrip::x_of(panel_.analyser(), us); }

  kitpc::VirtualClock clock_;
  kitpc::BoardStore store_;
  BoardPanel panel_{&store_};
  kitpc::Canvas canvas_{BoardPanel::width, BoardPanel::height};
};

TEST_F(AnalyserStripTest, AStepperPhasesAreEdgesAtTheirTimesAndTheMarksGiveTheInterval) {
  panel_.analyser_key(Key::show_or_hide);
  four_phases();
  ASSERT_TRUE(panel_.needs_draw(400));
  draw();
  // Each phase hands over from one coil to the next: a fall and a rise in the
  // same column, nothing on the other lines there.
  for (int k = 1; k < 4; ++k) {
    SCOPED_TRACE(k);
    const int x = x_of(100000 * (k + 1));
    EXPECT_TRUE(edge_at(k - 1, x));
    EXPECT_TRUE(edge_at(k, x));
    EXPECT_FALSE(edge_at((k + 1) % 4, x));
    EXPECT_FALSE(edge_at(k, x - 3)) << "the edge is one column wide";
    EXPECT_TRUE(high_at(k, x + 3)) << "D" << k << " on after its edge";
    EXPECT_FALSE(high_at(k - 1, x + 3));
  }
  EXPECT_TRUE(edge_at(0, x_of(100000)));
  EXPECT_FALSE(edge_at(0, x_of(50000)));

  // Clicks a little beside two edges put the marks on them.
  const int y = AnalyserStrip::line_y(2) + 4;
  EXPECT_TRUE(panel_.mouse_down(x_of(300000) + 2, y, false));
  EXPECT_TRUE(panel_.mouse_down(x_of(200000) - 2, y, true));
  EXPECT_EQ(panel_.analyser().mark_a(), 300000);
  EXPECT_EQ(panel_.analyser().mark_b(), 200000);
  EXPECT_EQ(panel_.analyser().mark_text(), "A 0.300000 s  A-B 100.0 ms");
  EXPECT_TRUE(panel_.needs_draw(400));
  draw();
  EXPECT_TRUE(lit(x_of(300000), AnalyserStrip::line_y(12))) << "mark A drawn across the lines";
}

TEST_F(AnalyserStripTest, PauseFreezesThePictureAndZoomChangesTheScale) {
  panel_.analyser_key(Key::show_or_hide);
  four_phases();
  panel_.needs_draw(400);
  draw();
  constexpr std::uint32_t shown_ms = 400;
  panel_.analyser_key(Key::pause);
  panel_.needs_draw(shown_ms);
  const kitpc::Canvas paused = draw();
  four_phases();  // on to 800 ms, while paused
  clock_.advance(3000000);
  panel_.needs_draw(4000);  // the bytes under the strip change, the strip does not
  draw();
  for (int y = AnalyserStrip::top; y < AnalyserStrip::top + AnalyserStrip::height; ++y)
    for (int x = AnalyserStrip::left; x < AnalyserStrip::left + AnalyserStrip::width; ++x)
      ASSERT_EQ(canvas_.at(x, y), paused.at(x, y)) << "at " << x << "," << y;

  // Zoomed in, the span is 1 s instead of 2: the same edge lies twice as far from the right.
  const int plot_right = AnalyserStrip::plot_left + AnalyserStrip::plot_width;
  const int before = x_of(200000);
  panel_.analyser_key(Key::zoom_in);
  EXPECT_EQ(panel_.analyser().span_us(), 1000000);
  EXPECT_TRUE(panel_.needs_draw(4000));
  draw();
  const int after = x_of(200000);
  EXPECT_NEAR(plot_right - after, 2 * (plot_right - before), 1);
  EXPECT_TRUE(edge_at(1, after));
  EXPECT_FALSE(edge_at(1, before));
  EXPECT_TRUE(panel_.mouse_wheel(AnalyserStrip::left + 100, AnalyserStrip::top + 100, -1));
  EXPECT_EQ(panel_.analyser().span_us(), 2000000);

  panel_.analyser_key(Key::pause);  // live again: it ends at the time now, the last phase holding
  EXPECT_TRUE(panel_.needs_draw(4000));
  draw();
  EXPECT_GT(panel_.analyser().right_us(), clock_.now_us());
  EXPECT_TRUE(high_at(3, plot_right - 2));
  EXPECT_TRUE(high_at(3, AnalyserStrip::plot_left + 2)) << "the last phase has held for 3 s";
  EXPECT_FALSE(high_at(0, AnalyserStrip::plot_left + 2));
}

// At rest the strip scrolls a division (a quarter second at 2 s) at a time
// while changes are in view, and not at all once they have left it; hidden,
// it asks for no drawing however time goes on.
TEST_F(AnalyserStripTest, AtRestItAsksForADrawingEachDivisionOnlyWhileChangesAreInView) {
  const auto drawings_in_a_second = [&] {
    int drawings = 0;
    for (int frame = 0; frame < 60; ++frame) {
      clock_.advance(16667);
      if (panel_.needs_draw(static_cast<std::uint32_t>(clock_.now_us() / 1000))) {
        ++drawings;
        draw();
      }
    }
    return drawings;
  };
  four_phases();  // to 0.4 s
  panel_.needs_draw(400);
  draw();
  EXPECT_EQ(drawings_in_a_second(), 0) << "hidden";
  panel_.analyser_key(Key::show_or_hide);
  EXPECT_TRUE(panel_.needs_draw(1400));
  draw();
  EXPECT_EQ(drawings_in_a_second(), 4) << "the phases scroll towards the left";
  EXPECT_EQ(drawings_in_a_second(), 0) << "the phases have left the view";
}

}  // namespace
