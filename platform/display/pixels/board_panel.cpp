#include "display/pixels/board_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "display/pixels/lift_picture.h"

namespace kitpc {

namespace {

constexpr std::uint32_t panel_green = 0xFF1E5A32, panel_dark = 0xFF143C22, white = 0xFFFFFFFF, grey = 0xFFA0A0A0,
                        dark = 0xFF303030, led_on = 0xFFFF3030, led_off = 0xFF502020, yellow = 0xFFFFE040,
                        black = 0xFF000000;

constexpr int module_buttons_y = 22, idle_buttons_y = 66, model_y = 92, bytes_y = 300;
constexpr int button_w = 100, button_h = 18;
// Half steps of the drawn rotor per turn: a 7.5-degree motor.
constexpr int half_steps_per_turn = 96;
// The most half steps the drawn rotor moves in one frame when it lags.
constexpr int steps_per_frame = 4;
constexpr int largest_lag = 64;

std::string bits(std::uint8_t v) {
  std::string s;
  for (int b = 7; b >= 0; --b) s += v & (1 << b) ? '1' : '0';
  return s;
}

std::string hex_byte(std::uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

void button(Canvas& c, int x, int y, int w, std::string_view label, bool lit) {
  c.fill_rect(x, y, w, button_h, lit ? yellow : dark);
  c.frame_rect(x, y, w, button_h, grey);
  c.text(x + (w - int(label.size()) * 8) / 2, y + 1, label, lit ? black : white);
}

// Segments a..g of the digits 0 to 9; nothing for a code above 9.
constexpr std::uint8_t segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void seven_segment(Canvas& c, int x, int y, int digit) {
  const std::uint8_t on = digit <= 9 ? segments[digit] : 0;
  auto seg = [&](int bit, int sx, int sy, int w, int h) { c.fill_rect(x + sx, y + sy, w, h, on & (1 << bit) ? led_on : led_off); };
  seg(0, 8, 0, 40, 8);    // a
  seg(1, 48, 8, 8, 40);   // b
  seg(2, 48, 56, 8, 40);  // c
  seg(3, 8, 96, 40, 8);   // d
  seg(4, 0, 56, 8, 40);   // e
  seg(5, 0, 8, 8, 40);    // f
  seg(6, 8, 48, 40, 8);   // g
}

// A rotor at angle `turns` (1 = one turn) with its four coils around it.
void rotor(Canvas& c, int cx, int cy, double turns, std::uint8_t coils, int coil_base) {
  const double a = turns * 2 * std::numbers::pi;
  c.disc(cx, cy, 50, grey);
  c.disc(cx, cy, 44, dark);
  c.line(cx, cy, cx + int(40 * std::sin(a)), cy - int(40 * std::cos(a)), yellow);
  c.disc(cx, cy, 5, white);
  const int pos[4][2] = {{0, -64}, {64, 0}, {0, 64}, {-64, 0}};
  for (int i = 0; i < 4; ++i) {
    const int x = cx + pos[i][0], y = cy + pos[i][1];
    c.fill_rect(x - 9, y - 9, 18, 18, coils & (1 << i) ? led_on : led_off);
    c.text(x - 8, y - 8, "D" + std::to_string(coil_base + i), white);
  }
}

}  // namespace

void BoardPanel::draw(Canvas& c, int x0, std::uint32_t now_ms) {
  c.fill_rect(x0, 0, width, height, panel_green);
  c.fill_rect(x0, 0, 2, height, black);
  if (!store_) {
    c.text(x0 + 8, 4, "TRAINER BOARD (real port)", white);
    if (real_) {
      const std::uint8_t data = real_->read_data(), status = real_->read_status();
      shown_.data = data;
      shown_.status = status;
      c.text(x0 + 8, bytes_y, "data   " + hex_byte(data) + "  " + bits(data), white);
      c.text(x0 + 8, bytes_y + 20, "status " + hex_byte(status) + "  " + bits(status), white);
    }
    last_frame_ms_ = now_ms;
    drawn_ = true;
    return;
  }
  const BoardState s = store_->snapshot();
  shown_ = shown_of(s);
  c.text(x0 + 8, 2, "TRAINER BOARD", white);
  for (int m = 0; m < module_count; ++m) {
    const Module mod = static_cast<Module>(m);
    button(c, x0 + 8 + (m % 3) * (button_w + 4), module_buttons_y + (m / 3) * (button_h + 4), button_w, module_name(mod),
           mod == s.module);
  }
  button(c, x0 + 8, idle_buttons_y, button_w, "idle 7F", s.idle_low == 0x07);
  button(c, x0 + 112, idle_buttons_y, button_w, "idle 7E", s.idle_low == 0x06);

  c.fill_rect(x0 + 8, model_y, width - 16, bytes_y - model_y - 8, panel_dark);
  draw_module(c, x0, s, now_ms);

  const std::uint8_t status = status_byte(s);
  c.text(x0 + 8, bytes_y, "data   " + hex_byte(s.data) + "  " + bits(s.data), white);
  c.text(x0 + 8, bytes_y + 18, "status " + hex_byte(status) + "  " + bits(status), white);
  if (s.status_override >= 0) c.text(x0 + 248, bytes_y + 18, "fixed", yellow);

  const std::uint8_t pressed = pressed_switches(s);
  for (int n = 0; n < switch_count; ++n) {
    const int x = x0 + switch_x(n), y = switch_y();
    c.text(x - 12, y - 44, "SW" + std::to_string(n), white);
    c.disc(x, y, 22, grey);
    c.disc(x, y, 18, pressed & (1 << n) ? led_on : dark);
    button(c, x - 26, y + 30, 52, "latch", s.toggled & (1 << n));
  }
  last_frame_ms_ = now_ms;
  drawn_ = true;
}

BoardPanel::Shown BoardPanel::shown_of(const BoardState& s) {
  const ModelState& m = s.model;
  return {s.data,         s.idle_low,          s.held,    s.toggled, status_byte(s),    s.module,
          s.status_override, m.rotor_half_steps, m.steps,   m.stalls,  m.door_half_steps, m.door_stalls,
          m.gate_lowered,    m.direction,        m.last_phase};
}

bool BoardPanel::animating(const BoardState& s, std::uint32_t now_ms) const {
  const bool dc_turning = s.module == Module::dc && ((s.data & 0x03) == 0x01 || (s.data & 0x03) == 0x02);
  return dc_turning || shown_half_steps_ != s.model.rotor_half_steps || seen_stalls_ != s.model.stalls ||
         (stall_shown_ && now_ms >= stall_until_ms_);
}

bool BoardPanel::needs_draw(std::uint32_t now_ms) {
  if (!drawn_) return true;
  if (!store_) return real_ && (real_->read_data() != shown_.data || real_->read_status() != shown_.status);
  const BoardState s = store_->snapshot();
  return !(shown_of(s) == shown_) || animating(s, now_ms);
}

void BoardPanel::draw_module(Canvas& c, int x0, const BoardState& s, std::uint32_t now_ms) {
  const int top = model_y + 8, mid_x = x0 + width / 2;
  const ModelState& m = s.model;
  // The drawn rotor catches up with the model a few steps a frame.
  if (!rotor_known_) {
    shown_half_steps_ = m.rotor_half_steps;
    seen_stalls_ = m.stalls;
    rotor_known_ = true;
  }
  std::int64_t lag = m.rotor_half_steps - shown_half_steps_;
  if (lag > largest_lag) shown_half_steps_ = m.rotor_half_steps - largest_lag;
  if (lag < -largest_lag) shown_half_steps_ = m.rotor_half_steps + largest_lag;
  lag = m.rotor_half_steps - shown_half_steps_;
  shown_half_steps_ += lag > steps_per_frame ? steps_per_frame : lag < -steps_per_frame ? -steps_per_frame : lag;
  if (m.stalls != seen_stalls_) {
    seen_stalls_ = m.stalls;
    stall_until_ms_ = now_ms + 1000;
  }
  stall_shown_ = now_ms < stall_until_ms_;

  switch (s.module) {
    case Module::leds:
      for (int i = 0; i < 8; ++i) {
        const int x = x0 + 40 + (7 - i) * 34, y = top + 70;
        c.disc(x, y, 12, s.data & (1 << i) ? led_on : led_off);
        c.text(x - 8, y + 20, "D" + std::to_string(i), white);
      }
      break;
    case Module::stepper:
    case Module::gate: {
      rotor(c, mid_x - 60, top + 90, double(shown_half_steps_) / half_steps_per_turn, s.data & 0x0F, 0);
      c.text(mid_x + 30, top + 20, "steps " + std::to_string(m.steps), white);
      c.text(mid_x + 30, top + 40, m.direction > 0 ? "turn  >" : m.direction < 0 ? "turn  <" : "turn  -", white);
      // Odd half-step indexes have two coils on: a full-step (two phases) or a half-step drive.
      c.text(mid_x + 30, top + 60, m.last_phase < 0 ? "coils off" : m.last_phase % 2 ? "2 coils on" : "1 coil on", white);
      if (now_ms < stall_until_ms_) c.text(mid_x + 30, top + 84, "STALL", led_on, black);
      c.text(mid_x + 30, top + 104, "stalls " + std::to_string(m.stalls), white);
      if (s.module == Module::gate) {
        // The gate's panel in its frame, lowered as the model has it.
        const int frame_x = mid_x + 80, frame_y = top + 124, frame_h = 50;
        const int lowered = std::clamp(m.gate_lowered, 0, gate_travel);
        c.text(mid_x + 30, top + 130, "gate", white);
        c.frame_rect(frame_x, frame_y, 50, frame_h, grey);
        c.fill_rect(frame_x + 2, frame_y + 2 + lowered * (frame_h - 10) / gate_travel, 46, 6, yellow);
        c.text(mid_x + 30, top + 150, lowered == 0 ? "open" : lowered == gate_travel ? "shut" : "", white);
      }
      break;
    }
    case Module::dc: {
      const bool right = (s.data & 0x03) == 0x01, left = (s.data & 0x03) == 0x02;
      const double dt = (now_ms - last_frame_ms_) / 1000.0;
      if (dt < 1) motor_angle_ += (right ? 1 : left ? -1 : 0) * dt;
      c.disc(mid_x, top + 90, 60, grey);
      c.disc(mid_x, top + 90, 54, dark);
      for (int k = 0; k < 3; ++k) {
        const double a = (motor_angle_ + k / 3.0) * 2 * std::numbers::pi;
        c.line(mid_x, top + 90, mid_x + int(50 * std::sin(a)), top + 90 - int(50 * std::cos(a)), yellow);
      }
      c.text(x0 + 16, top + 170, right ? "turning right (D0)" : left ? "turning left (D1)" : "stopped", white);
      break;
    }
    case Module::clock:
      seven_segment(c, mid_x - 70, top + 30, s.data >> 4);
      seven_segment(c, mid_x + 14, top + 30, s.data & 0x0F);
      break;
    case Module::lift: draw_lift_model(c, x0 + 16, top, s, now_ms < stall_until_ms_); break;
  }
}

bool BoardPanel::mouse_down(int x, int y, bool right_button) {
  // Off the panel (a synthetic event, a window scaled very small) nothing is
  // hit; the distances below then stay small enough to square.
  if (!store_ || x < 0 || x >= width || y < 0 || y >= height) return false;
  for (int m = 0; m < module_count; ++m) {
    const int bx = 8 + (m % 3) * (button_w + 4), by = module_buttons_y + (m / 3) * (button_h + 4);
    if (x >= bx && x < bx + button_w && y >= by && y < by + button_h) {
      store_->update([&](BoardState& s) { select_module(s, static_cast<Module>(m)); });
      rotor_known_ = false;
      return true;
    }
  }
  if (y >= idle_buttons_y && y < idle_buttons_y + button_h && x >= 8 && x < 8 + 2 * button_w + 4) {
    const std::uint8_t idle = x < 8 + button_w + 2 ? 0x07 : 0x06;
    store_->update([&](BoardState& s) { s.idle_low = idle; });
    return true;
  }
  for (int n = 0; n < switch_count; ++n) {
    const int dx = x - switch_x(n), dy = y - switch_y();
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << n);
    if (dx * dx + dy * dy <= 24 * 24) {
      // The right button latches the switch, as its latch box does.
      if (right_button) {
        store_->update([&](BoardState& s) { s.toggled ^= bit; });
      } else {
        pressed_switch_ = n;
        store_->update([&](BoardState& s) { s.held |= bit; });
      }
      return true;
    }
    if (dx >= -26 && dx < 26 && dy >= 30 && dy < 30 + button_h) {
      store_->update([&](BoardState& s) { s.toggled ^= bit; });
      return true;
    }
  }
  return false;
}

bool BoardPanel::mouse_up() {
  if (!store_ || pressed_switch_ < 0) return false;
  const std::uint8_t bit = static_cast<std::uint8_t>(1 << pressed_switch_);
  pressed_switch_ = -1;
  store_->update([&](BoardState& s) { s.held &= static_cast<std::uint8_t>(~bit); });
  return true;
}

}  // namespace kitpc
