// The row of eight LEDs, one on each data line.
#include <string>

#include "ports/board_module.h"

namespace kitpc {

namespace {

void draw_panel(Canvas& c, PanelPlace place, const BoardState& s, const PanelMotion&) {
  using namespace panel_colour;
  for (int i = 0; i < 8; ++i) {
    const int x = place.left + 40 + (7 - i) * 34, y = place.top + 70;
    c.disc(x, y, 12, s.data & (1 << i) ? led_on : led_off);
    c.text(x - 8, y + 20, "D" + std::to_string(i), white);
  }
}

// A lit LED is solid, an unlit one an outline: the shapes tell them apart
// without colour (a monochrome terminal, NO_COLOR), the colours with it.
void draw_text(TextPainter& p, const BoardState& s, std::int64_t) {
  using namespace view_colour;
  for (int b = 7; b >= 0; --b) {
    const int x = 4 + (7 - b) * 6;
    const bool on = (s.data >> b) & 1;
    p.text(x, 7, on ? lit : dim, on ? "\xDB\xDB\xDB" : "\xDA\xC4\xBF");
    p.text(x, 8, on ? lit : dim, on ? "\xDB\xDB\xDB" : "\xC0\xC4\xD9");
    p.text(x, 9, background, format_text("D%d", b));
  }
}

}  // namespace

extern const BoardModule leds_module = {
    .module = Module::leds,
    .name = "leds",
    .follow = follow_nothing,
    .own_switches = no_own_switches,
    .out_of_range = nullptr,
    .turning = never_turning,
    .draw_panel = draw_panel,
    .draw_text = draw_text,
};

}  // namespace kitpc
