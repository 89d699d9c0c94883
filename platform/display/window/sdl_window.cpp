#include "display/window/sdl_window.h"

#include <cstdlib>
#include <string_view>

#include "base/errors.h"
#include "display/desktop.h"

namespace kitpc {

std::string start_video() {
  const auto [x11, wayland] = named_desktop();
  if (!x11 && !wayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  // Only the drivers of the desktop that is named: SDL would otherwise try
  // the others in turn, print their complaints and end on an invisible one.
  // The override wins over an SDL_VIDEODRIVER of the environment.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland",
                          SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A click on a switch or a disk button counts even when it is the one
  // that brings the window to the front: SDL would drop it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  const std::string where = x11 ? std::string("DISPLAY=") + std::getenv("DISPLAY")
                                : std::string("WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return "cannot reach the desktop at " + where + " (" + SDL_GetError() + ")";
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver ? driver : "";
  if (name != "x11" && name != "wayland") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return "SDL offers no X11 or Wayland video for " + where;
  }
  return "";
}

SdlWindow::SdlWindow(const std::string& title, int logical_width, int logical_height) {
  // The keyboard belongs to the program: no text input, no key of ours.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A picture of this size is drawn fastest by SDL's own software renderer
  // into the window's shared memory. OpenGL costs several times as much CPU
  // wherever it is itself drawn in software (a virtual or remote desktop),
  // and the pictures change seldom. SDL_RENDER_DRIVER chooses another.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (const std::string why = start_video(); !why.empty()) throw EnvironmentError("cannot open a window: " + why);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, logical_width,
                             logical_height, SDL_WINDOW_RESIZABLE);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    const std::string error = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw EnvironmentError("cannot open a window: " + error);
  }
  SDL_RenderSetLogicalSize(renderer_, logical_width, logical_height);
  SDL_StopTextInput();
}

SdlWindow::~SdlWindow() {
  for (Texture& t : textures_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last of SDL gone: shut it down wholly, its D-Bus connection included.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

SDL_Texture* SdlWindow::texture_for(int w, int h) {
  for (Texture& t : textures_) {
    if (t.texture && t.w == w && t.h == h) return t.texture;
    if (!t.texture) {
      t = {w, h, SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h)};
      return t.texture;
    }
  }
  return nullptr;
}

void SdlWindow::clear() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void SdlWindow::copy(const Canvas& canvas, int x, int y, int w, int h, bool pixels_changed) {
  SDL_Texture* texture = texture_for(canvas.width, canvas.height);
  if (!texture) return;
  if (pixels_changed) SDL_UpdateTexture(texture, nullptr, canvas.pixels.data(), canvas.width * 4);
  const SDL_Rect to{x, y, w, h};
  SDL_RenderCopy(renderer_, texture, nullptr, &to);
}

void SdlWindow::update(const Canvas& canvas, const SDL_Rect& part) {
  SDL_Texture* texture = texture_for(canvas.width, canvas.height);
  if (!texture || part.w <= 0 || part.h <= 0) return;
  SDL_UpdateTexture(texture, &part, &canvas.pixels[std::size_t(part.y) * canvas.width + part.x], canvas.width * 4);
}

void SdlWindow::show(bool shown) {
  if (shown) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
}

}  // namespace kitpc
