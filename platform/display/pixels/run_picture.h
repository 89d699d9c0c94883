// The PC screen with the board panel beside it, as the window shows them:
// the picture that a screenshot keeps and that a movie is made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/pixels/board_panel.h"
#include "display/pixels/picture.h"

namespace kitpc {

class RunPicture {
 public:
  static constexpr int screen_width = 640, screen_height = 480;
  static constexpr int width = screen_width + BoardPanel::width, height = screen_height;

  // The frame and the board of one run: its board store, or a real board.
  RunPicture(const FrameView& frame, BoardStore* store, Board* real_board);

  // Whether a drawing now would differ from the last one; cheap when nothing changed.
  bool changed(std::uint32_t now_ms);
  // The picture now: the text screen in its visible blink phase without the
  // cursor, at the top of the screen's area, or the graphics screen; the
  // panel with its drives at the right.
  const Canvas& draw(std::uint32_t now_ms);

 private:
  const FrameView& frame_;
  BoardPanel panel_;
  Canvas canvas_{width, height};
  bool drawn_ = false;
  bool shown_graphics_ = false;
  std::uint64_t shown_generation_ = 0;
  std::vector<DriveView> shown_drives_;
};

// `picture` as a PNG; false when the file cannot be written.
bool write_picture_png(const std::string& path, const Canvas& picture);

}  // namespace kitpc
