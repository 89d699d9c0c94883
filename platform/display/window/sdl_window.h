// One SDL window of the kit: a picture of fixed logical size, scaled to
// whatever size the window is given with its aspect kept.
#pragma once

#include <SDL.h>

#include <string>

#include "display/pixels/picture.h"

namespace kitpc {

// Starts SDL's video on the desktop's own driver, X11 or Wayland (never on
// an invisible one such as SDL's offscreen or dummy drivers), with SDL's and
// the driver's own messages kept off the terminal. Returns an empty string
// once started (SDL_QuitSubSystem(SDL_INIT_VIDEO) balances it), else why not.
std::string start_video();

class SdlWindow {
 public:
  // Throws UsageError when no window can be opened.
  SdlWindow(const std::string& title, int logical_width, int logical_height);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Puts `canvas` at (x, y, w, h) of the logical picture (scaled to fit).
  // A canvas whose pixels are as last copied need not be sent again.
  void copy(const Canvas& canvas, int x, int y, int w, int h, bool pixels_changed = true);
  // Sends the pixels of `part` of `canvas` alone, for a copy that follows
  // with pixels_changed false.
  void update(const Canvas& canvas, const SDL_Rect& part);
  void present() { SDL_RenderPresent(renderer_); }
  void clear();
  void show(bool shown);
  void set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }
  Uint32 id() const { return SDL_GetWindowID(window_); }

 private:
  SDL_Texture* texture_for(int w, int h);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // One streaming texture a picture size (640x400 text, 640x480 graphics, the panel).
  struct Texture {
    int w, h;
    SDL_Texture* texture;
  };
  Texture textures_[4] = {};
};

}  // namespace kitpc
