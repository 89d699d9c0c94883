#include "display/window/sdl_window.h"

#include "base/errors.h"

namespace kitpc {

SdlWindow::SdlWindow(const std::string& title, int logical_width, int logical_height) {
  // The keyboard belongs to the program: no text input, no key of ours.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw EnvironmentError(std::string("cannot open a window: ") + SDL_GetError());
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

void SdlWindow::copy(const Canvas& canvas, int x, int y, int w, int h) {
  SDL_Texture* texture = texture_for(canvas.width, canvas.height);
  if (!texture) return;
  SDL_UpdateTexture(texture, nullptr, canvas.pixels.data(), canvas.width * 4);
  const SDL_Rect to{x, y, w, h};
  SDL_RenderCopy(renderer_, texture, nullptr, &to);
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
