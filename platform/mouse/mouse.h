// The PC mouse as the host gives it: a position on the 640x480 screen and
// the left button. The DOS mouse driver the programs call is built on it.
#pragma once

namespace kitpc {

class Mouse {
 public:
  void host_move(int x, int y) {
    x_ = x;
    y_ = y;
  }
  void host_button(bool down) { left_down_ = down; }
  int x() const { return x_; }
  int y() const { return y_; }
  bool left_down() const { return left_down_; }

 private:
  int x_ = 0, y_ = 0;
  bool left_down_ = false;
};

}  // namespace kitpc
