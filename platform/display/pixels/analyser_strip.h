// The logic analyser on the board panel, in the place of the module's
// picture while it is shown: D0..D7 and status bits 3..7 over the last
// seconds, the data byte's values written where they fit (a stepper's
// phases read 01 03 02 06 ...), the span and whether it is live, and the
// marks' times with the interval between them. Its buttons pause it and
// zoom; a left click puts mark A on the nearest change, a right click B.
#pragma once

#include <cstdint>

#include "ports/line_analyser.h"
#include "screen/canvas.h"

namespace kitpc {

class AnalyserStrip {
 public:
  // Its place on the panel, in panel pixels.
  static constexpr int left = 8, top = 92, width = 304, height = 200;
  // The traces' area: a line of `line_height` pixels each, high at the top.
  static constexpr int plot_left = 36, plot_width = 272;
  static constexpr int bus_y = top + 26, first_line_y = top + 38, line_height = 12;
  static constexpr int line_y(int line) { return first_line_y + line * line_height; }
  static constexpr int high_y(int line) { return line_y(line) + 1; }
  static constexpr int low_y(int line) { return line_y(line) + 8; }
  // The buttons in the strip's top row: pause (or go on), zoom out, zoom in.
  static constexpr int button_y = top + 2, button_h = 10;
  static constexpr int pause_x = left + 200, pause_w = 48, out_x = left + 252, in_x = left + 276, zoom_w = 22;

  // The panel pixel of time `t` in `view` (outside the plot when t is outside the view).
  static int x_of(const LineAnalyser& view, std::int64_t t);
  // The time at panel pixel `x`.
  static std::int64_t time_at(const LineAnalyser& view, int x);

  // Draws `view` onto the panel at (x0, 0) of `canvas`.
  static void draw(Canvas& canvas, int x0, const LineAnalyser& view);
  // A press at panel pixel (x, y): a button, or a mark on the traces (left
  // button A, right button B). False when it lies off the strip.
  static bool press(LineAnalyser& view, int x, int y, bool right_button);
};

}  // namespace kitpc
