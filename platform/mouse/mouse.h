// The PC mouse and its DOS driver. The host (the window's pointer, a
// script's mouse events) moves the mouse and works its left button; the
// program sees it only through the driver's functions, as through
// interrupt 0x33. The driver keeps its cursor on the graphics screen as an
// overlay (see graphics_screen.h), so the picture under it is never touched.
#pragma once

#include <cstdint>

#include "graphics/graphics_screen.h"

namespace kitpc {

class Mouse {
 public:
  explicit Mouse(GraphicsScreen& screen) : screen_(screen) {}

  // The host side: positions in pixels of the 640x480 screen.
  void host_move(int x, int y);
  void host_button(bool down);
  bool left_down() const { return left_down_; }

  // The driver side.
  struct Presses {
    int count;  // left-button presses since the last query
    int x, y;   // where the cursor was at the last of them
  };
  // Function 0: cursor hidden, whole screen as the range, counts cleared.
  void reset();
  // Functions 1 and 2. They nest: the cursor shows once every hide has been
  // matched by a show; a show while it shows changes nothing.
  void show();
  void hide();
  bool cursor_shown() const { return hide_level_ == 0; }
  // Function 3: the cursor position, clamped to the ranges.
  int x() const;
  int y() const;
  // Function 5 for the left button; the count starts again from 0.
  Presses take_presses();
  // Functions 7 and 8: the cursor stays within [min, max] (given in either order).
  void set_x_range(int min, int max);
  void set_y_range(int min, int max);

  // Changes whenever something a program could ask the driver changes:
  // polling loops that see the same value are idle.
  std::int64_t signature() const;

 private:
  void update_cursor();

  GraphicsScreen& screen_;
  int host_x_ = 0, host_y_ = 0;
  bool left_down_ = false;
  int presses_ = 0, press_x_ = 0, press_y_ = 0;
  int hide_level_ = -1;  // 0 shows the cursor
  int min_x_ = 0, max_x_ = GraphicsScreen::width - 1;
  int min_y_ = 0, max_y_ = GraphicsScreen::height - 1;
};

}  // namespace kitpc
