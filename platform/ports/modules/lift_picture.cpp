/*
 * Draws the lift model from the board's state and changes nothing in it. Positions are clamped to
 * their travel and scaled to pixels in whole numbers, so a position beyond the range still lands
 * inside the shaft or door frame. The switch lamps follow pressed_switches(), and the red of a
 * stalled car comes from the caller, not from the stall count.
 */
#include "ports/modules/lift_picture.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ports/lift_model.h"

namespace kitpc {

namespace {
constexpr std::uint32_t white = 0xFFFFFFFF, grey = 0xFFA0A0A0, shaft_black = 0xFF101010, car_blue = 0xFF3050E0,
                        stall_red = 0xFFFF3030, switch_on = 0xFFFF3030, switch_off = 0xFF502020, door_grey = 0xFFC0C0C0;
constexpr int shaft_w = 44, shaft_h = 186, car_h = 34;

// Only the low four bits are shown, so the caller may pass the whole data byte for the car's coils
// but must shift it for the door's.
std::string hex(int nibble) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%X", nibble & 0x0F);
  return buf;
}
}  // namespace

void draw_lift_model(Canvas& c, int x, int y, const BoardState& s, bool stalled) {
  const ModelState& m = s.model;
  const std::uint8_t pressed = pressed_switches(s);

  // The shaft and the car, its depth to scale.
  c.fill_rect(x, y, shaft_w, shaft_h, shaft_black);
  c.frame_rect(x, y, shaft_w, shaft_h, grey);
  const int depth = std::clamp(m.rotor_half_steps, 0, lift_car_travel);
  // Multiplied before dividing, or whole-number division would leave 0 for every depth short of
  // the full travel. The car has 186 - 4 - 34 = 148 pixels to move in: depth 500 puts it 74 below
  // the top position, and depth 1000 leaves its lower edge 2 pixels above the shaft's.
  const int car_y = y + 2 + depth * (shaft_h - 4 - car_h) / lift_car_travel;
  c.fill_rect(x + 3, car_y, shaft_w - 6, car_h, stalled ? stall_red : car_blue);
  c.frame_rect(x + 3, car_y, shaft_w - 6, car_h, white);

  // The limit switches beside the shaft's ends.
  c.disc(x + shaft_w + 10, y + 10, 6, pressed & 0x08 ? switch_on : switch_off);
  c.text(x + shaft_w + 20, y + 2, "SW3 top", white);
  c.disc(x + shaft_w + 10, y + shaft_h - 10, 6, pressed & 0x04 ? switch_on : switch_off);
  c.text(x + shaft_w + 20, y + shaft_h - 18, "SW2 bottom", white);

  // The door: two leaves that part from the middle as the door motor opens it.
  const int door_x = x + 150, door_y = y + 24, door_w = 64, door_h = 60;
  // How far each leaf has drawn back, at most half the door's width: 100 of 200 half steps give
  // 100 * 32 / 200 = 16 pixels.
  const int open = std::clamp(m.door_half_steps, 0, lift_door_travel) * (door_w / 2) / lift_door_travel;
  c.fill_rect(door_x, door_y, door_w, door_h, shaft_black);
  c.fill_rect(door_x, door_y, door_w / 2 - open, door_h, door_grey);
  // Starts later by as much as it is narrower, so its outer edge stays at the frame. Fully open,
  // both leaves have width 0.
  c.fill_rect(door_x + door_w / 2 + open, door_y, door_w / 2 - open, door_h, door_grey);
  c.frame_rect(door_x - 1, door_y - 1, door_w + 2, door_h + 2, grey);
  c.text(door_x, door_y - 18, "door", white);
  c.text(door_x - 24, door_y + door_h + 4, "door stalls " + std::to_string(m.door_stalls), white);

  const int text_x = x + shaft_w + 20;
  c.text(text_x, y + 106,
         "car " + std::to_string(depth) + "/" + std::to_string(lift_car_travel) + "  coils " + hex(s.data), white);
  c.text(text_x, y + 124, "car stalls " + std::to_string(m.stalls) + (stalled ? "  STALL" : ""),
         stalled ? stall_red : white);
  c.text(text_x, y + 142,
         "door " + std::to_string(m.door_half_steps) + "/" + std::to_string(lift_door_travel) + "  coils " +
             hex(s.data >> 4),
         white);
}

}  // namespace kitpc
