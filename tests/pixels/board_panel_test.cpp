// The board panel without a window: what its mouse hits, and when it says
// that a new drawing would differ from the last.
#include "display/pixels/board_panel.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "ports/board_store.h"

namespace {

using kitpc::BoardPanel;
using kitpc::BoardState;

TEST(BoardPanel, PressesFarOffThePanelHitNothingWhereverTheyAre) {
  kitpc::BoardStore store;
  BoardPanel panel(&store);
  const int far[] = {INT_MIN, -56923, -1, BoardPanel::width, 56923, INT_MAX};
  for (int x : far)
    for (int y : far) EXPECT_FALSE(panel.mouse_down(x, y, false)) << x << "," << y;
  // Random presses, as a tiny window scales them: none may overflow (the
  // sanitizer build ends the test if one does), and the board stays usable.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
  for (int i = 0; i < 100000; ++i) {
    if (i == 50000) panel.analyser_key(BoardPanel::AnalyserKey::show_or_hide);  // its strip and buttons too
    panel.mouse_down(any(random), any(random), i % 2 == 0);
    panel.mouse_wheel(any(random), any(random), any(random));
    panel.mouse_up();
  }
  EXPECT_TRUE(panel.mouse_down(BoardPanel::switch_x(2), BoardPanel::switch_y(), false));
  EXPECT_EQ(store.snapshot().held, 0x04);
  panel.mouse_up();
  EXPECT_EQ(store.snapshot().held, 0);
}

TEST(BoardPanel, AsksForADrawingOnlyWhenWhatItShowsChanged) {
  kitpc::BoardStore store;
  BoardPanel panel(&store);
  kitpc::Canvas canvas(BoardPanel::width, BoardPanel::height);
  EXPECT_TRUE(panel.needs_draw(0)) << "never drawn";
  panel.draw(canvas, 0, 0);
  EXPECT_FALSE(panel.needs_draw(16));

  // The same byte written again is counted by the board but looks the same.
  store.update([](BoardState& s) { ++s.data_writes; });
  EXPECT_FALSE(panel.needs_draw(32));

  store.update([](BoardState& s) { s.data = 0x01; });
  EXPECT_TRUE(panel.needs_draw(48)) << "an LED went on";
  panel.draw(canvas, 0, 48);
  EXPECT_FALSE(panel.needs_draw(64));

  store.update([](BoardState& s) { s.toggled = 0x01; });
  EXPECT_TRUE(panel.needs_draw(80)) << "a switch latched";
  panel.draw(canvas, 0, 80);

  // The DC motor turning is an animation: drawn every frame until it stops.
  store.update([](BoardState& s) { kitpc::select_module(s, kitpc::Module::dc); });
  store.update([](BoardState& s) { s.data = 0x01; });
  panel.draw(canvas, 0, 96);
  EXPECT_TRUE(panel.needs_draw(112)) << "the motor turns";
  store.update([](BoardState& s) { s.data = 0x00; });
  panel.draw(canvas, 0, 128);
  EXPECT_FALSE(panel.needs_draw(144)) << "the motor stopped";
}

}  // namespace
