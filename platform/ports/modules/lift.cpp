// The lift model: its car on the motor of D0-D3, its door on the motor of
// D4-D7, and the limit switches the car closes (ports/lift_model.h); its
// panel picture is lift_picture.cpp.
#include "ports/board_module.h"
#include "ports/lift_model.h"
#include "ports/modules/lift_picture.h"

namespace kitpc {

namespace {

// Both end stops, 0 and `lift_car_travel`, are in range. Null means nothing is wrong; otherwise
// the text names the offending value. The door's position is not examined here.
const char* car_out_of_range(const ModelState& m) {
  return m.rotor_half_steps < 0 || m.rotor_half_steps > lift_car_travel ? "car position" : nullptr;
}

void draw_panel(Canvas& c, PanelPlace place, const BoardState& s, const PanelMotion& motion) {
  draw_lift_model(c, place.left + 16, place.top, s, motion.stalled);
}

void draw_text(TextPainter& p, const BoardState& s, std::int64_t) {
  using namespace view_colour;
  const ModelState& m = s.model;
  const double down = travel_fraction(m.rotor_half_steps, lift_car_travel);
  // Adding 0.5 before the cut to int rounds to the nearest of the six rows 7 to 12: halfway down,
  // 0.5 * 5 + 0.5 = 3 puts the car on row 10.
  const int car_row = 7 + static_cast<int>(down * 5 + 0.5);
  p.text(4, 7, background, "floor 2");
  p.text(4, 12, background, "floor 1");
  // The car's own row gets no shaft walls, as the car is drawn there afterwards.
  for (int row = 7; row <= 12; ++row) p.text(13, row, dim, row == car_row ? "" : "\xB3  \xB3");
  const double open = travel_fraction(m.door_half_steps, lift_door_travel);
  // The car shows its door open from the first half step; how far is left to the bar below.
  p.text(13, car_row, label, open > 0 ? "[  ]" : "[\xDB\xDB]");
  // Prints the position as the model holds it, with its sign, rather than the fraction that places
  // the car.
  p.text(20, 7, background,
         format_text("car   %+d half steps from floor 2%s", m.rotor_half_steps,
                     down <= 0   ? ", at the top"
                     : down >= 1 ? ", at the bottom"
                                 : ""));
  p.text(20, 8, background, format_text("steps %d   stalls %d", m.steps, m.stalls));
  p.text(20, 10, background, "door  closed ");
  p.text(33, 10, label, text_bar(open, 16));
  p.text(49, 10, background, format_text(" open   (%+d, stalls %d)", m.door_half_steps, m.door_stalls));
}

}  // namespace

// lift_follow changes the stored positions, while lift_limit_switches only derives the switches
// from them.
extern const BoardModule lift_module = {
    .module = Module::lift,
    .name = "lift",
    .follow = lift_follow,
    .own_switches = lift_limit_switches,
    .out_of_range = car_out_of_range,
    .turning = never_turning,
    .draw_panel = draw_panel,
    .draw_text = draw_text,
};

}  // namespace kitpc
