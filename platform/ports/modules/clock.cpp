// Two seven-segment digits showing the data lines as packed BCD: tens on
// D7-D4, units on D3-D0.
#include <array>

#include "ports/board_module.h"

namespace kitpc {

namespace {

// Segments a..g of the digits 0 to 9 on the panel; nothing for a code above 9.
constexpr std::uint8_t panel_segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void seven_segment(Canvas& c, int x, int y, int digit) {
  using namespace panel_colour;
  const std::uint8_t on = digit <= 9 ? panel_segments[digit] : 0;
  auto seg = [&](int bit, int sx, int sy, int w, int h) {
    c.fill_rect(x + sx, y + sy, w, h, on & (1 << bit) ? led_on : led_off);
  };
  seg(0, 8, 0, 40, 8);    // a
  seg(1, 48, 8, 8, 40);   // b
  seg(2, 48, 56, 8, 40);  // c
  seg(3, 8, 96, 40, 8);   // d
  seg(4, 0, 56, 8, 40);   // e
  seg(5, 0, 8, 8, 40);    // f
  seg(6, 8, 48, 40, 8);   // g
}

void draw_panel(Canvas& c, PanelPlace place, const BoardState& s, const PanelMotion&) {
  seven_segment(c, place.middle - 70, place.top + 30, s.data >> 4);
  seven_segment(c, place.middle + 14, place.top + 30, s.data & 0x0F);
}

void draw_text(TextPainter& p, const BoardState& s, std::int64_t) {
  using namespace view_colour;
  // Segments a..g of the digits 0..F, bit 0 = a.
  static constexpr std::array<std::uint8_t, 16> segments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                                            0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};
  // Which segments each cell of a 4x5 digit belongs to.
  static constexpr std::array<std::array<std::uint8_t, 4>, 5> cell = {{
      {0x21, 0x01, 0x01, 0x03},  // f+a, a, a, a+b
      {0x20, 0x00, 0x00, 0x02},  // f, b
      {0x70, 0x40, 0x40, 0x46},  // e+f+g, g, g, b+c+g
      {0x10, 0x00, 0x00, 0x04},  // e, c
      {0x18, 0x08, 0x08, 0x0C},  // e+d, d, d, c+d
  }};
  const std::array<int, 2> digits = {s.data >> 4, s.data & 0x0F};
  for (int d = 0; d < 2; ++d) {
    const std::uint8_t on = segments[static_cast<std::size_t>(digits[static_cast<std::size_t>(d)])];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 4; ++col) {
        const std::uint8_t mask = cell[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        if (!mask) continue;
        p.text(4 + d * 7 + col, 6 + row, on & mask ? lit : dim, on & mask ? "\xDB" : "\xFA");
      }
  }
  p.text(22, 8, background, format_text("packed BCD %02X: tens D7-D4, units D3-D0", s.data));
}

}  // namespace

extern const BoardModule clock_module = {
    .module = Module::clock,
    .name = "clock",
    .follow = follow_nothing,
    .own_switches = no_own_switches,
    .out_of_range = nullptr,
    .turning = never_turning,
    .draw_panel = draw_panel,
    .draw_text = draw_text,
};

}  // namespace kitpc
