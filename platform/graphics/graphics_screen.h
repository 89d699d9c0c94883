// The 640x480, 16-colour graphics screen: one colour number (0..15) a pixel.
#pragma once

#include <array>
#include <cstdint>

namespace kitpc {

class GraphicsScreen {
 public:
  static constexpr int width = 640;
  static constexpr int height = 480;

  std::uint8_t pixel(int x, int y) const {
    return x < 0 || x >= width || y < 0 || y >= height ? 0 : pixels_[y * width + x];
  }
  // Pixels off the screen are clipped.
  void set_pixel(int x, int y, std::uint8_t colour) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    pixels_[y * width + x] = colour & 0x0F;
    ++generation_;
  }
  void clear() {
    pixels_.fill(0);
    ++generation_;
  }
  const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }
  // Increases on every change, so displays know when to redraw.
  std::uint64_t generation() const { return generation_; }

 private:
  std::array<std::uint8_t, width * height> pixels_{};
  std::uint64_t generation_ = 0;
};

}  // namespace kitpc
