// The DC motor: D0 turns it right, D1 left.
#include <cmath>
#include <numbers>
#include <string>

#include "ports/board_module.h"

namespace kitpc {

namespace {

// Opposite bits cancel: 01 gives 1, 10 gives -1, and both 00 and 11 give 0. The upper six data
// lines are ignored.
int turning(std::uint8_t data) {
  if ((data & 0x03) == 0x01) return 1;
  if ((data & 0x03) == 0x02) return -1;
  return 0;
}

void draw_panel(Canvas& c, PanelPlace place, const BoardState& s, const PanelMotion& motion) {
  using namespace panel_colour;
  const int mid_x = place.middle, top = place.top;
  const int turn = turning(s.data);
  c.disc(mid_x, top + 90, 60, grey);
  c.disc(mid_x, top + 90, 54, dark);
  for (int k = 0; k < 3; ++k) {
    // Three spokes a third of a turn apart. Angle 0 points up and grows clockwise, since y runs
    // downwards on the canvas.
    const double a = (motion.motor_turns + k / 3.0) * 2 * std::numbers::pi;
    c.line(mid_x, top + 90, mid_x + int(50 * std::sin(a)), top + 90 - int(50 * std::cos(a)), yellow);
  }
  c.text(place.left + 16, top + 170,
         turn > 0   ? "turning right (D0)"
         : turn < 0 ? "turning left (D1)"
                    : "stopped",
         white);
}

void draw_text(TextPainter& p, const BoardState& s, std::int64_t now_ms) {
  using namespace view_colour;
  // Reads the bits itself because turning() returns 0 for both lines on as well as for both off,
  // which are worded differently here.
  const bool right = s.data & 0x01, left = s.data & 0x02;
  static constexpr char spinner[] = "|/-\\";
  // The spinner advances every 125 ms, a full cycle in half a second.
  const auto tick = now_ms / 125;
  std::string state = "stopped";
  char wheel = '\xFE';
  if (right && left) {
    state = "stopped: D0 and D1 both on";
  } else if (right) {
    state = "turning right (D0)";
    wheel = spinner[tick % 4];
  } else if (left) {
    state = "turning left (D1)";
    // The same frames in reverse: at 1125 ms the tick is 9, which picks frame 1 for right and
    // frame 2 for left.
    wheel = spinner[3 - tick % 4];
  }
  p.text(4, 7, lit, std::string(1, wheel));
  p.text(8, 7, background, state);
}

}  // namespace

extern const BoardModule dc_module = {
    .module = Module::dc,
    .name = "dc",
    .follow = follow_nothing,
    .own_switches = no_own_switches,
    .out_of_range = nullptr,
    .turning = turning,
    .draw_panel = draw_panel,
    .draw_text = draw_text,
};

}  // namespace kitpc
