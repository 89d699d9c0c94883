// One SDL window of the kit: a picture of fixed logical size, shown pixel for
// pixel while the window has that size, and scaled to whatever size it is
// given otherwise, with its aspect kept.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/pixels/picture.h"

namespace kitpc {

// Starts SDL's video on the desktop's own driver, X11 or Wayland (never on
// an invisible one such as SDL's offscreen or dummy drivers), with SDL's and
// the driver's own messages kept off the terminal. Returns an empty string
// once started (SDL_QuitSubSystem(SDL_INIT_VIDEO) balances it), else why not.
std::string start_video();

class SdlWindow {
 public:
  // Throws EnvironmentError when no window can be opened.
  SdlWindow(const std::string& title, int logical_width, int logical_height);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Puts `part` of `canvas` (all of it when null), the canvas scaled to
  // (x, y, w, h) of the logical picture, into the picture; the rows that
  // differ from what it held are sent at the next present(), and nothing before.
  void put(const Canvas& canvas, int x, int y, int w, int h, const SDL_Rect* part = nullptr);
  // Shows what was put since the last present: at the window's own size
  // only those areas; at any other size the whole picture, scaled.
  void present();
  // The window's pixels were lost, or its size changed: the next present
  // shows the whole picture.
  void repaint() { whole_ = true; }
  // A point of the window in pixels of the logical picture (outside the
  // picture for a point beside it, in a window of another shape).
  SDL_Point to_logical(int x, int y) const;
  // Takes the next event, reading the desktop's connection only when it
  // has something to read: SDL_PollEvent reads it every time.
  bool next_event(SDL_Event& event);
  // Waits until the desktop has events for next_event, `also` (a file
  // descriptor; -1 for none) is readable, or `timeout_us` has passed
  // (negative: no limit). Returns true when `also` is readable. Only the
  // desktop's own events wake it: nothing is looked at meanwhile.
  bool wait(std::int64_t timeout_us, int also = -1);

  void show(bool shown);
  void set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }
  Uint32 id() const { return SDL_GetWindowID(window_); }

 private:
  // Where the logical picture lies in a window of `w` by `h` pixels.
  SDL_Rect placement(int w, int h) const;
  // The desktop sent something SDL has not taken in yet.
  bool desktop_pending() const;

  SDL_Window* window_ = nullptr;
  int logical_width_, logical_height_;
  // The logical picture, 0xAARRGGBB as the canvases are.
  std::vector<std::uint32_t> picture_;
  std::vector<SDL_Rect> changed_;  // areas of the picture put since the last present
  bool whole_ = true;
  void* x_display_ = nullptr;   // the X server's connection, or null where SDL must be asked instead
  int desktop_fd_ = -1;         // its socket
  bool desktop_quiet_ = false;  // wait() found nothing to read there just now
};

}  // namespace kitpc
