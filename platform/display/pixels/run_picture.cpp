/*
 * Puts the PC screen, the board panel and the drives' strip into one canvas, and tells whether
 * doing so again would show something new. draw() records the mode, generation and drives it used,
 * and changed() compares the frame with them; the panel answers for itself.
 */
#include "display/pixels/run_picture.h"

#include "display/pixels/drives_panel.h"
#include "graphics/png_image.h"

namespace kitpc {

RunPicture::RunPicture(const FrameView& frame, BoardStore* store, Board* real_board)
    : frame_(frame), panel_(store, real_board) {}

bool RunPicture::changed(std::uint32_t now_ms) {
  const bool graphics = frame_.graphics_mode();
  const std::uint64_t generation = graphics ? frame_.graphics().generation() : frame_.text().generation();
  // Evaluated in full: the panel keeps its own account of what it showed.
  const bool board = panel_.needs_draw(now_ms);
  // True until the first draw(). The mode is compared as well, since the generation comes from a
  // different screen in each mode.
  return !drawn_ || board || graphics != shown_graphics_ || generation != shown_generation_ ||
         frame_.floppy_drives() != shown_drives_;
}

const Canvas& RunPicture::draw(std::uint32_t now_ms) {
  drawn_ = true;
  shown_graphics_ = frame_.graphics_mode();
  shown_generation_ = shown_graphics_ ? frame_.graphics().generation() : frame_.text().generation();
  const Canvas screen = shown_graphics_ ? draw_graphics_screen(frame_.graphics())
                                        : draw_text_screen(frame_.text(), /*blink_on=*/true, /*cursor_on=*/false);
  // The canvas is reused, so a picture smaller than the screen's area would otherwise leave old
  // pixels around it.
  canvas_.fill_rect(0, 0, screen_width, screen_height, pc_colour(0));
  for (int y = 0; y < std::min(screen.height, screen_height); ++y)
    for (int x = 0; x < std::min(screen.width, screen_width); ++x)
      canvas_.pixels[std::size_t(y) * width + x] = screen.at(x, y);
  panel_.draw(canvas_, screen_width, now_ms);
  shown_drives_ = frame_.floppy_drives();
  // The strip lies within the panel's area, so it is drawn after the panel to end up on top.
  DrivesPanel::draw(canvas_, screen_width, shown_drives_);
  return canvas_;
}

bool write_picture_png(const std::string& path, const Canvas& picture) {
  return write_rgb_png(path, picture.width, picture.height, picture.pixels.data());
}

}  // namespace kitpc
