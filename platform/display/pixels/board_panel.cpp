/*
 * Draws the trainer board and turns mouse and key input into changes of its state. With a store,
 * draw paints from a snapshot and the input methods write back through update, so a click shows up
 * at the next drawing; without one, the panel only displays the bytes read from a real port.
 * needs_draw compares the state with what was last drawn, kept in `shown_`, and also asks for
 * frames while something moves. The logic analyser, when shown, takes the place of the module's
 * picture and gets presses in that area first.
 */
#include "display/pixels/board_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "display/pixels/analyser_strip.h"
#include "ports/board_module.h"

namespace kitpc {

namespace {

using namespace panel_colour;
constexpr std::uint32_t panel_green = 0xFF1E5A32, panel_dark = 0xFF143C22;

// The rows must not overlap: two rows of module buttons end at 22 + 22 + 18 = 62, above the idle
// row at 66. The space from 92 up to 8 above the bytes is 200 high, the same place and height as
// AnalyserStrip has.
constexpr int module_buttons_y = 22, idle_buttons_y = 66, model_y = 92, bytes_y = 300;
constexpr int button_w = 100, button_h = 18;
// Half steps of the drawn rotor per turn: a 7.5-degree motor.
constexpr int half_steps_per_turn = 96;
// The most half steps the drawn rotor moves in one frame when it lags.
constexpr int steps_per_frame = 4;
// Beyond this lag the drawn rotor jumps. At 4 half steps a frame, 64 take 16 frames to catch up.
constexpr int largest_lag = 64;

// Highest bit first, so 0x7F reads 01111111.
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

}  // namespace

void BoardPanel::draw(Canvas& c, int x0, std::uint32_t now_ms) {
  c.fill_rect(x0, 0, width, height, panel_green);
  c.fill_rect(x0, 0, 2, height, black);
  if (!store_) {
    c.text(x0 + 8, 4, "TRAINER BOARD (real port)", white);
    if (real_) {
      // Kept in `shown_` as well, so that needs_draw can tell when the port reads differently from
      // the picture.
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
  // The whole frame is drawn from this one copy, so the bytes, switches and module picture agree
  // with one another.
  const BoardState s = store_->snapshot();
  shown_ = shown_of(s);
  c.text(x0 + 8, 2, "TRAINER BOARD", white);
  for (int m = 0; m < module_count; ++m) {
    const Module mod = static_cast<Module>(m);
    button(c, x0 + 8 + (m % 3) * (button_w + 4), module_buttons_y + (m / 3) * (button_h + 4), button_w,
           module_name(mod), mod == s.module);
  }
  // `idle_low` holds the low three bits of the byte on the label: 7F ends in 111, which is 7, and
  // 7E in 110, which is 6.
  button(c, x0 + 8, idle_buttons_y, button_w, "idle 7F", s.idle_low == 0x07);
  button(c, x0 + 112, idle_buttons_y, button_w, "idle 7E", s.idle_low == 0x06);

  if (analyser_shown_) {
    // When a change is already pending, the analyser is drawn as it stands; otherwise it takes in
    // the newest history first.
    if (!analyser_changed_) analyser_.follow(*store_);
    analyser_changed_ = false;
    AnalyserStrip::draw(c, x0, analyser_);
  } else {
    c.fill_rect(x0 + 8, model_y, width - 16, bytes_y - model_y - 8, panel_dark);
    draw_module(c, x0, s, now_ms);
  }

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
  // Set only after draw_module, which needs the time of the frame before to turn the motor.
  last_frame_ms_ = now_ms;
  drawn_ = true;
}

// Gathers the state that decides whether the panel is drawn again. A field that the picture comes
// to depend on must be added here too, or a change in it alone would not bring a new frame. The
// values go in by position, so their order must match that of Shown.
BoardPanel::Shown BoardPanel::shown_of(const BoardState& s) {
  const ModelState& m = s.model;
  return {s.data,
          s.idle_low,
          s.held,
          s.toggled,
          status_byte(s),
          s.module,
          s.status_override,
          m.rotor_half_steps,
          m.steps,
          m.stalls,
          m.door_half_steps,
          m.door_stalls,
          m.gate_lowered,
          m.direction,
          m.last_phase};
}

// True while a motor turns, while the drawn rotor is behind the model, or when a stall has not
// been seen yet. The last test asks for one more frame once a stall's time is over, to take its
// sign off the picture: a stall seen at 5000 ms needs that frame from 6000 on.
bool BoardPanel::animating(const BoardState& s, std::uint32_t now_ms) const {
  return board_module(s.module).turning(s.data) != 0 || shown_half_steps_ != s.model.rotor_half_steps ||
         seen_stalls_ != s.model.stalls || (stall_shown_ && now_ms >= stall_until_ms_);
}

bool BoardPanel::needs_draw(std::uint32_t now_ms) {
  if (!store_)
    return !drawn_ || (real_ && (real_->read_data() != shown_.data || real_->read_status() != shown_.status));
  // The analyser follows the history here, so that the drawing shows what was decided on.
  if (analyser_shown_ && analyser_.follow(*store_)) analyser_changed_ = true;
  if (!drawn_ || analyser_changed_) return true;
  const BoardState s = store_->snapshot();
  // Behind the analyser the module's animations are not drawn.
  return !(shown_of(s) == shown_) || (!analyser_shown_ && animating(s, now_ms));
}

bool BoardPanel::analyser_key(AnalyserKey key) {
  if (!store_) return false;
  switch (key) {
    case AnalyserKey::show_or_hide:
      analyser_shown_ = !analyser_shown_;
      rotor_known_ = false;  // the rotor is drawn again from where the model is
      break;
    case AnalyserKey::pause: analyser_.toggle_pause(); break;
    case AnalyserKey::zoom_in: analyser_.zoom_in(); break;
    case AnalyserKey::zoom_out: analyser_.zoom_out(); break;
  }
  analyser_changed_ = true;
  return true;
}

// Works only over the strip while it is shown. A positive count zooms in: 3 zooms in three times,
// and -20 is held to twelve zooms out.
bool BoardPanel::mouse_wheel(int x, int y, int steps) {
  if (!store_ || !analyser_shown_ || steps == 0 ||
      !(x >= AnalyserStrip::left && x < AnalyserStrip::left + AnalyserStrip::width && y >= AnalyserStrip::top &&
        y < AnalyserStrip::top + AnalyserStrip::height))
    return false;
  const int turns = std::clamp(steps, -12, 12);  // no more than from one end of the zoom to the other
  for (int i = 0; i < (turns > 0 ? turns : -turns); ++i) turns > 0 ? analyser_.zoom_in() : analyser_.zoom_out();
  analyser_changed_ = true;
  return true;
}

void BoardPanel::draw_module(Canvas& c, int x0, const BoardState& s, std::uint32_t now_ms) {
  const int top = model_y + 8, mid_x = x0 + width / 2;
  const ModelState& m = s.model;
  // The drawn rotor catches up with the model a few steps a frame.
  if (!rotor_known_) {
    // The first drawing, or the first after a switch of module, starts at the model's own
    // position, so the rotor does not spin there from an old one.
    shown_half_steps_ = m.rotor_half_steps;
    seen_stalls_ = m.stalls;
    rotor_known_ = true;
  }
  std::int64_t lag = m.rotor_half_steps - shown_half_steps_;
  // With a lag of 100 the drawn rotor jumps to 64 behind, then moves 4, and is 60 behind after
  // this frame. A lag within 4 is made up at once.
  if (lag > largest_lag) shown_half_steps_ = m.rotor_half_steps - largest_lag;
  if (lag < -largest_lag) shown_half_steps_ = m.rotor_half_steps + largest_lag;
  lag = m.rotor_half_steps - shown_half_steps_;
  shown_half_steps_ += lag > steps_per_frame ? steps_per_frame : lag < -steps_per_frame ? -steps_per_frame : lag;
  // A change in the stall count, not its value, starts the sign, which then lasts 1000 ms; another
  // stall in that time starts the second anew.
  if (m.stalls != seen_stalls_) {
    seen_stalls_ = m.stalls;
    stall_until_ms_ = now_ms + 1000;
  }
  stall_shown_ = now_ms < stall_until_ms_;

  const BoardModule& module = board_module(s.module);
  // A free-running motor turns on with the time between frames.
  const double dt = (now_ms - last_frame_ms_) / 1000.0;
  // A gap of a second or more adds nothing, so the motor does not leap after a time without
  // frames. At 20 ms a frame, a rate of 2 adds 0.04.
  if (dt < 1) motor_angle_ += module.turning(s.data) * dt;
  const PanelMotion motion = {double(shown_half_steps_) / half_steps_per_turn, motor_angle_, now_ms < stall_until_ms_};
  module.draw_panel(c, {x0, top, mid_x}, s, motion);
}

bool BoardPanel::mouse_down(int x, int y, bool right_button) {
  // Off the panel (a synthetic event, a window scaled very small) nothing is
  // hit; the distances below then stay small enough to square.
  if (!store_ || x < 0 || x >= width || y < 0 || y >= height) return false;
  if (analyser_shown_ && AnalyserStrip::press(analyser_, x, y, right_button)) {
    analyser_changed_ = true;
    return true;
  }
  for (int m = 0; m < module_count; ++m) {
    // The same sums as in draw, less `x0`; the two must change together, or clicks would miss the
    // drawn buttons.
    const int bx = 8 + (m % 3) * (button_w + 4), by = module_buttons_y + (m / 3) * (button_h + 4);
    if (x >= bx && x < bx + button_w && y >= by && y < by + button_h) {
      store_->update([&](BoardState& s) { select_module(s, static_cast<Module>(m)); });
      // The new module's rotor is then drawn from where its model stands.
      rotor_known_ = false;
      return true;
    }
  }
  if (y >= idle_buttons_y && y < idle_buttons_y + button_h && x >= 8 && x < 8 + 2 * button_w + 4) {
    // The buttons cover 8 to 107 and 112 to 211. The gap between them counts as well and is split
    // at 110, so there is no dead spot.
    const std::uint8_t idle = x < 8 + button_w + 2 ? 0x07 : 0x06;
    store_->update([&](BoardState& s) { s.idle_low = idle; });
    return true;
  }
  for (int n = 0; n < switch_count; ++n) {
    const int dx = x - switch_x(n), dy = y - switch_y();
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << n);
    // The circle that takes the press has a radius of 24, a little more than the 22 drawn.
    if (dx * dx + dy * dy <= 24 * 24) {
      // The right button latches the switch, as its latch box does.
      if (right_button) {
        store_->update([&](BoardState& s) { s.toggled ^= bit; });
      } else {
        // mouse_up gets no position, so the switch is remembered here; it is let go even if the
        // pointer has moved off it.
        pressed_switch_ = n;
        store_->update([&](BoardState& s) { s.held |= bit; });
      }
      return true;
    }
    // The bounds of the latch box as drawn. Either mouse button flips the latch, and a second
    // press flips it back.
    if (dx >= -26 && dx < 26 && dy >= 30 && dy < 30 + button_h) {
      store_->update([&](BoardState& s) { s.toggled ^= bit; });
      return true;
    }
  }
  return false;
}

// Lets go of the switch held by the left button and returns false if there is none. Only `held` is
// cleared, so a latched switch stays latched.
bool BoardPanel::mouse_up() {
  if (!store_ || pressed_switch_ < 0) return false;
  const std::uint8_t bit = static_cast<std::uint8_t>(1 << pressed_switch_);
  pressed_switch_ = -1;
  store_->update([&](BoardState& s) { s.held &= static_cast<std::uint8_t>(~bit); });
  return true;
}

}  // namespace kitpc
