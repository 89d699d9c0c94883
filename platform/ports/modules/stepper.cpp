// The stepping motor on D0-D3, and the gate of the motor panel that it
// raises and lowers.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "ports/board_module.h"
#include "ports/motor_coils.h"

namespace kitpc {

namespace {

// Passes no travel, unlike the lift's motors, which have end stops.
void follow_stepper(ModelState& m, std::uint8_t data) {
  follow_coils(data & 0x0F, m.rotor_half_steps, m.last_phase, m.stalls, &m.steps, &m.direction);
}

void follow_gate(ModelState& m, std::uint8_t data) {
  // Kept to learn how far this pattern moved the rotor, since follow_stepper overwrites the
  // position.
  const std::int32_t before = m.rotor_half_steps;
  follow_stepper(m, data);
  // Turning forward raises the gate, so the rotor's move is subtracted: 5 lowered and a move of +2
  // leaves 3. At an end the gate stays while the rotor may go on (1 and +2 gives -1, clamped to
  // 0), so its position cannot be recomputed from the rotor's and has to be carried along by
  // differences.
  m.gate_lowered = std::clamp(m.gate_lowered - (m.rotor_half_steps - before), 0, gate_travel);
}

// A rotor at angle `turns` (1 = one turn) with its four coils around it.
void rotor(Canvas& c, int cx, int cy, double turns, std::uint8_t coils, int coil_base) {
  using namespace panel_colour;
  // Whole turns to radians. The pointer stands upright at 0 and goes clockwise, as y grows
  // downwards.
  const double a = turns * 2 * std::numbers::pi;
  c.disc(cx, cy, 50, grey);
  c.disc(cx, cy, 44, dark);
  c.line(cx, cy, cx + int(40 * std::sin(a)), cy - int(40 * std::cos(a)), yellow);
  c.disc(cx, cy, 5, white);
  // Coils clockwise from the top: bit 0 above, bit 1 right, bit 2 below, bit 3 left.
  const int pos[4][2] = {{0, -64}, {64, 0}, {0, 64}, {-64, 0}};
  for (int i = 0; i < 4; ++i) {
    const int x = cx + pos[i][0], y = cy + pos[i][1];
    // Tests the low four bits whatever `coil_base` is, which only alters the labels; the caller
    // has to move the motor's bits down there.
    c.fill_rect(x - 9, y - 9, 18, 18, coils & (1 << i) ? led_on : led_off);
    c.text(x - 8, y - 8, "D" + std::to_string(coil_base + i), white);
  }
}

void draw_gate_panel(Canvas& c, PanelPlace place, const BoardState& s, const PanelMotion& motion) {
  using namespace panel_colour;
  // The motor's picture comes first, and the gate goes into the space below its text.
  draw_stepper_panel(c, place, s, motion);
  // The gate's panel in its frame, lowered as the model has it.
  const int mid_x = place.middle, top = place.top;
  const int frame_x = mid_x + 80, frame_y = top + 124, frame_h = 50;
  const int lowered = std::clamp(s.model.gate_lowered, 0, gate_travel);
  c.text(mid_x + 30, top + 130, "gate", white);
  c.frame_rect(frame_x, frame_y, 50, frame_h, grey);
  // The bar is 6 high and has 50 - 10 = 40 pixels to move in, so it stands 2 from the frame's top
  // when open and ends 2 from its bottom when shut.
  c.fill_rect(frame_x + 2, frame_y + 2 + lowered * (frame_h - 10) / gate_travel, 46, 6, yellow);
  c.text(mid_x + 30, top + 150, lowered == 0 ? "open" : lowered == gate_travel ? "shut" : "", white);
}

void draw_stepper(TextPainter& p, const BoardState& s, std::int64_t) { draw_stepper_text(p, s.model, s.data, 7); }

void draw_gate_text(TextPainter& p, const BoardState& s, std::int64_t) {
  using namespace view_colour;
  // One row higher than for the stepper alone: its three rows take 6 to 8, clear of the gate's on
  // row 11.
  draw_stepper_text(p, s.model, s.data, 6);
  const double closed = travel_fraction(s.model.gate_lowered, gate_travel);
  const char* state = closed <= 0 ? "open" : closed >= 1 ? "closed" : "between";
  p.text(4, 11, background, "gate  open ");
  p.text(15, 11, label, text_bar(closed, 20));
  p.text(35, 11, background, format_text(" closed   (%s)", state));
}

}  // namespace

// Serves both modules: as the stepper's own panel, and as the base that draw_gate_panel draws on.
void draw_stepper_panel(Canvas& c, PanelPlace place, const BoardState& s, const PanelMotion& motion) {
  using namespace panel_colour;
  const ModelState& m = s.model;
  const int mid_x = place.middle, top = place.top;
  rotor(c, mid_x - 60, top + 90, motion.rotor_turns, s.data & 0x0F, 0);
  c.text(mid_x + 30, top + 20, "steps " + std::to_string(m.steps), white);
  c.text(mid_x + 30, top + 40, m.direction > 0 ? "turn  >" : m.direction < 0 ? "turn  <" : "turn  -", white);
  // Odd half-step indexes have two coils on: a full-step (two phases) or a half-step drive.
  c.text(mid_x + 30, top + 60, m.last_phase < 0 ? "coils off" : m.last_phase % 2 ? "2 coils on" : "1 coil on", white);
  // The word depends on the passing `stalled` flag, while the count below stays on show.
  if (motion.stalled) c.text(mid_x + 30, top + 84, "STALL", led_on, black);
  c.text(mid_x + 30, top + 104, "stalls " + std::to_string(m.stalls), white);
}

// The stepper's coils D0 to D3 that the latch switches on, "off" for none.
std::string coils_on(std::uint8_t data) {
  // Names are joined by spaces, and the upper four bits are ignored: 0x05 gives "D0 D2", 0xF0
  // gives "off".
  std::string on;
  for (int b = 0; b < 4; ++b)
    if ((data >> b) & 1) on += (on.empty() ? "D" : " D") + std::to_string(b);
  return on.empty() ? "off" : on;
}

void draw_stepper_text(TextPainter& p, const ModelState& m, std::uint8_t data, int y) {
  using namespace view_colour;
  // The rotor as a pointer going round eight positions, one per half step.
  static constexpr std::array<std::array<int, 2>, 8> spot = {
      {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}};
  // The dots and the hub go first, since the pointer is then written over one of the dots.
  for (int dy = 0; dy < 3; ++dy) p.text(4, y + dy, dim, "\xFA\xFA\xFA");
  p.text(5, y + 1, background, "\xFE");
  // The remainder of a negative number is negative or 0 in C++, so 8 is added and the remainder
  // taken again: -1 gives 7, the top left corner, one place back from the top. Without that, a
  // rotor turned backwards would index outside the table.
  const auto& at = spot[static_cast<std::size_t>(((m.rotor_half_steps % 8) + 8) % 8)];
  p.text(4 + at[0], y + at[1], lit, "\x04");
  const char* direction = m.direction > 0   ? "forward (table order)"
                          : m.direction < 0 ? "backward (reversed)"
                                            : "not turned yet";
  p.text(10, y, background, format_text("rotor      %+d half steps", m.rotor_half_steps));
  p.text(10, y + 1, background, format_text("direction  %s", direction));
  p.text(10, y + 2, background, format_text("steps      %d", m.steps));
  // The second column starts clear of the longest direction text.
  constexpr int second_column = 46;
  p.text(second_column, y, background, "coils   " + coils_on(data));
  // Phases are counted from 0 in the model and from 1 on the screen. A negative one stands for no
  // phase, and the line is left out.
  if (m.last_phase >= 0) p.text(second_column, y + 1, background, format_text("phase   %d of 8", m.last_phase + 1));
  p.text(second_column, y + 2, m.stalls ? lit : background, format_text("stalls  %d", m.stalls));
}

extern const BoardModule stepper_module = {
    .module = Module::stepper,
    .name = "stepper",
    .follow = follow_stepper,
    .own_switches = no_own_switches,
    .out_of_range = nullptr,
    .turning = never_turning,
    .draw_panel = draw_stepper_panel,
    .draw_text = draw_stepper,
};

// Differs from the stepper in following and drawing alone; rotor, steps and stalls are kept in the
// same model fields.
extern const BoardModule gate_module = {
    .module = Module::gate,
    .name = "gate",
    .follow = follow_gate,
    .own_switches = no_own_switches,
    .out_of_range = nullptr,
    .turning = never_turning,
    .draw_panel = draw_gate_panel,
    .draw_text = draw_gate_text,
};

}  // namespace kitpc
