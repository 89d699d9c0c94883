/*
 * Draws recorded line changes as traces over time and turns mouse presses on them into pauses,
 * zooms and marks. The strip keeps no state of its own: the view, its marks and the pause live in
 * the LineAnalyser, which draw reads and press changes. x_of and time_at convert between time and
 * pixels and must stay inverse to each other, or a mark would land away from the click. Positions
 * are panel pixels; draw alone adds `x0` to reach the canvas.
 */
#include "display/pixels/analyser_strip.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ports/board_module.h"

namespace kitpc {

namespace {

using namespace panel_colour;
constexpr std::uint32_t strip_background = 0xFF0E2416, division_colour = 0xFF2C5A3A, data_colour = 0xFF70FF70,
                        status_colour = 0xFF70D0FF, mark_a_colour = yellow, mark_b_colour = 0xFFFF9040;
// A mark snaps to a change of the lines within this many pixels of the click.
constexpr int snap_pixels = 4;
// The data byte's value is written between two of its changes this far apart.
constexpr int value_room = 20;

const Font& small_font() { return vga_font_8x8(); }

// The frame takes one pixel at top and bottom of the 10, which leaves exactly the 8 rows of the
// small font. Characters are 8 pixels wide, so "pause" takes 40 of 48 and starts 4 in.
void small_button(Canvas& c, int x, int w, std::string_view label) {
  c.fill_rect(x, AnalyserStrip::button_y, w, AnalyserStrip::button_h, dark);
  c.frame_rect(x, AnalyserStrip::button_y, w, AnalyserStrip::button_h, grey);
  c.text(x + (w - int(label.size()) * 8) / 2, AnalyserStrip::button_y + 1, label, white, 0, small_font());
}

bool inside(int x, int y, int bx, int by, int w, int h) { return x >= bx && x < bx + w && y >= by && y < by + h; }

}  // namespace

// With a span of 2720000 us a pixel is 10000 us, so a time 1000000 after the left edge lies at 36
// + 100 = 136. Times far outside the view are held to 35 or 309, just off the plot, before the
// cast to int.
int AnalyserStrip::x_of(const LineAnalyser& view, std::int64_t t) {
  const std::int64_t from_left = t - view.left_us();
  return plot_left +
         static_cast<int>(std::clamp<std::int64_t>(from_left * plot_width / view.span_us(), -1, plot_width + 1));
}

// Gives the time at the pixel's left edge: with a span of 2720000 us, x = 136 is 1000000 after the
// left of the view.
std::int64_t AnalyserStrip::time_at(const LineAnalyser& view, int x) {
  return view.left_us() + static_cast<std::int64_t>(x - plot_left) * view.span_us() / plot_width;
}

void AnalyserStrip::draw(Canvas& c, int x0, const LineAnalyser& view) {
  c.fill_rect(x0 + left, top, width, height, strip_background);
  c.text(x0 + left + 2, button_y + 1, view.status_text(), white, 0, small_font());
  small_button(c, x0 + pause_x, pause_w, view.paused() ? "go on" : "pause");
  small_button(c, x0 + out_x, zoom_w, "-");
  small_button(c, x0 + in_x, zoom_w, "+");
  c.text(x0 + left + 2, top + 14, view.mark_text(), white, 0, small_font());

  const int plot_x = x0 + plot_left, plot_bottom = line_y(LineAnalyser::line_count);
  for (int d = 0; d <= LineAnalyser::divisions; ++d) {
    // The last division is moved one pixel left, so that it falls on the plot's last column and
    // not beyond it.
    const int x = plot_x + d * plot_width / LineAnalyser::divisions - (d == LineAnalyser::divisions);
    for (int y = bus_y; y < plot_bottom; y += 3) c.fill_rect(x, y, 1, 1, division_colour);
    c.fill_rect(x, plot_bottom, 1, 4, grey);
  }
  for (int line = 0; line < LineAnalyser::line_count; ++line)
    c.text(x0 + left + 4, line_y(line) + 1, LineAnalyser::line_name(line), white, 0, small_font());
  c.text(x0 + left + 4, bus_y, "D", white, 0, small_font());

  const auto& edges = view.history().edges;
  if (!edges.empty()) {
    // The change in force at the left edge usually came before the view, and its level has to be
    // drawn from there. An index below 0 is raised to the first change.
    const std::ptrdiff_t first = std::max<std::ptrdiff_t>(view.edge_at(view.left_us()), 0);
    // A change exactly at the right edge is left out. `last` may lie below `first`, and then
    // neither loop below draws anything.
    const std::ptrdiff_t last = view.edge_at(view.right_us() - 1);
    const auto at = [&](std::ptrdiff_t i) -> const LineEdge& { return edges[static_cast<std::size_t>(i)]; };
    // The segment of change i runs to the next change or the view's right edge.
    const auto segment_end = [&](std::ptrdiff_t i) {
      return i < last ? x_of(view, at(i + 1).time_us) : plot_left + plot_width;
    };
    for (int line = 0; line < LineAnalyser::line_count; ++line) {
      const std::uint32_t colour = line < 8 ? data_colour : status_colour;
      for (std::ptrdiff_t i = first; i <= last; ++i) {
        const int from = std::max(x_of(view, at(i).time_us), plot_left),
                  to = std::min(segment_end(i), plot_left + plot_width);
        const bool high = LineAnalyser::level(at(i), line);
        // Changes that share a pixel column leave no width for a level, but the upright below is
        // still drawn, so a short pulse stays visible.
        if (to > from) c.fill_rect(x0 + from, high ? high_y(line) : low_y(line), to - from, 1, colour);
        // The first segment gets no upright, because its change may lie left of the view.
        if (i > first && LineAnalyser::level(at(i - 1), line) != high && from >= plot_left)
          c.fill_rect(x0 + from, high_y(line), 1, low_y(line) - high_y(line) + 1, colour);
      }
    }
    // The data byte, where its value holds long enough to be written.
    std::ptrdiff_t start = first;
    // Runs one step past `last`, so that the final value is closed at the right edge of the plot.
    for (std::ptrdiff_t i = first + 1; i <= last + 1; ++i) {
      // Changes that touch only the status lines do not end a run, so a byte held across them is
      // written once.
      if (i <= last && at(i).data == at(start).data) continue;
      const int from = std::max(x_of(view, at(start).time_us), plot_left);
      const int to = i <= last ? x_of(view, at(i).time_us) : plot_left + plot_width;
      // Two characters of 8 pixels and the 2 before them need 18, which fits in the 20.
      if (to - from >= value_room) {
        char value[4];
        std::snprintf(value, sizeof value, "%02X", at(start).data);
        c.text(x0 + from + 2, bus_y, value, data_colour, 0, small_font());
      }
      start = i;
    }
  }
  const auto mark = [&](std::optional<std::int64_t> t, std::uint32_t colour, const char* name) {
    if (!t || *t < view.left_us() || *t > view.right_us()) return;
    const int x = x0 + x_of(view, *t);
    c.fill_rect(x, bus_y + 9, 1, plot_bottom - bus_y - 9, colour);
    // Three pixels to the left puts the 8-pixel letter about the middle of its line.
    c.text(x - 3, plot_bottom, name, colour, 0, small_font());
  };
  // A is drawn after B, so it stays on top where the two fall together.
  mark(view.mark_b(), mark_b_colour, "B");
  mark(view.mark_a(), mark_a_colour, "A");
}

// A press anywhere on the strip returns true, even where it does nothing, so the caller tries no
// other control at that spot.
bool AnalyserStrip::press(LineAnalyser& view, int x, int y, bool right_button) {
  if (!inside(x, y, left, top, width, height)) return false;
  if (inside(x, y, pause_x, button_y, pause_w, button_h)) {
    view.toggle_pause();
  } else if (inside(x, y, out_x, button_y, zoom_w, button_h)) {
    view.zoom_out();
  } else if (inside(x, y, in_x, button_y, zoom_w, button_h)) {
    view.zoom_in();
  } else if (x >= plot_left && x < plot_left + plot_width && y >= bus_y) {
    // The snap distance is turned into time, so it looks the same at each zoom: with a span of
    // 2720000 us, 4 pixels are 40000 us.
    const std::int64_t t = time_at(view, x), snap = snap_pixels * view.span_us() / plot_width;
    if (right_button) view.set_mark_b(t, snap);
    else view.set_mark_a(t, snap);
  }
  return true;
}

}  // namespace kitpc
