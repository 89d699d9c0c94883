/*
 * Keeps the host's pointer apart from the position the program sees, which is worked out on demand
 * by clamping to the driver's ranges. Moving the pointer, changing a range or altering visibility
 * sends the cursor to the graphics screen again.
 */
#include "mouse/mouse.h"

#include <algorithm>
#include <utility>

namespace kitpc {

void Mouse::host_move(int x, int y) {
  host_x_ = std::clamp(x, 0, GraphicsScreen::width - 1);
  host_y_ = std::clamp(y, 0, GraphicsScreen::height - 1);
  update_cursor();
}

void Mouse::host_button(bool down) {
  // Only the change from up to down counts; a repeated down adds no press.
  if (down && !left_down_) {
    ++presses_;
    press_x_ = x();
    press_y_ = y();
  }
  left_down_ = down;
}

void Mouse::reset() {
  presses_ = press_x_ = press_y_ = 0;
  hide_level_ = -1;
  min_x_ = 0;
  max_x_ = GraphicsScreen::width - 1;
  min_y_ = 0;
  max_y_ = GraphicsScreen::height - 1;
  update_cursor();
}

void Mouse::show() {
  // The level stops at 0, so extra shows are not saved up against a later hide.
  if (hide_level_ < 0) ++hide_level_;
  update_cursor();
}

void Mouse::hide() {
  --hide_level_;
  update_cursor();
}

int Mouse::x() const { return std::clamp(host_x_, min_x_, max_x_); }
int Mouse::y() const { return std::clamp(host_y_, min_y_, max_y_); }

Mouse::Presses Mouse::take_presses() {
  const Presses p{presses_, press_x_, press_y_};
  presses_ = 0;
  return p;
}

void Mouse::set_x_range(int min, int max) {
  if (min > max) std::swap(min, max);
  min_x_ = min;
  max_x_ = max;
  update_cursor();
}

void Mouse::set_y_range(int min, int max) {
  if (min > max) std::swap(min, max);
  min_y_ = min;
  max_y_ = max;
  update_cursor();
}

std::int64_t Mouse::signature() const {
  // Ten bits each hold an on-screen x and y; the button is bit 20, the press count starts at bit
  // 21.
  return std::int64_t{x()} | std::int64_t{y()} << 10 | std::int64_t{left_down_} << 20 | std::int64_t{presses_} << 21;
}

void Mouse::update_cursor() { screen_.set_cursor(cursor_shown(), x(), y()); }

}  // namespace kitpc
