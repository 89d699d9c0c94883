#include "display/window/sdl_window.h"

#include <poll.h>
#include <time.h>

#include <SDL_syswm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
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
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                          x11 && wayland ? "x11,wayland"
                          : x11          ? "x11"
                                         : "wayland",
                          SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A click on a switch or a disk button counts even when it is the one
  // that brings the window to the front: SDL would drop it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  const std::string where = x11 ? std::string("DISPLAY=") + std::getenv("DISPLAY")
                                : std::string("WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return "cannot reach the desktop at " + where + " (" + SDL_GetError() + ")";
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver ? driver : "";
  if (name != "x11" && name != "wayland") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return "SDL offers no X11 or Wayland video for " + where;
  }
  return "";
}

SdlWindow::SdlWindow(const std::string& title, int logical_width, int logical_height)
    : logical_width_(logical_width),
      logical_height_(logical_height),
      picture_(std::size_t(logical_width) * std::size_t(logical_height), 0xFF000000) {
  if (const std::string why = start_video(); !why.empty()) throw EnvironmentError("cannot open a window: " + why);
  // On X11 the window's pixels live in memory shared with the server, and a
  // change is sent as the rectangles it touched: far cheaper than any
  // renderer while the pictures change seldom and in small parts (a
  // cursor, a switch). Wayland's framebuffer is a texture SDL keeps.
  const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, x11 ? "0" : "1");
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, logical_width,
                             logical_height, SDL_WINDOW_RESIZABLE);
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    const std::string error = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw EnvironmentError("cannot open a window: " + error);
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (x11 && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    x_display_ = info.info.x11.display;
    desktop_fd_ = ConnectionNumber(info.info.x11.display);
  }
  // The keyboard belongs to the program: no text input, no key of ours.
  SDL_StopTextInput();
}

SdlWindow::~SdlWindow() {
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last of SDL gone: shut it down wholly, its D-Bus connection included.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlWindow::put(const Canvas& canvas, int x, int y, int w, int h, const SDL_Rect* part) {
  if (canvas.width <= 0 || canvas.height <= 0 || w <= 0 || h <= 0) return;
  SDL_Rect from{0, 0, canvas.width, canvas.height};
  if (part && !SDL_IntersectRect(part, &from, &from)) return;
  // The picture's pixels whose nearest canvas pixel lies in `from`.
  const auto first = [](int at, int to, int of) { return int((std::int64_t(at) * to + of - 1) / of); };
  const int x0 = std::max(x + first(from.x, w, canvas.width), 0);
  const int x1 = std::min(x + first(from.x + from.w, w, canvas.width), logical_width_);
  const int y0 = std::max(y + first(from.y, h, canvas.height), 0);
  const int y1 = std::min(y + first(from.y + from.h, h, canvas.height), logical_height_);
  if (x0 >= x1 || y0 >= y1) return;
  // Only the rows that differ from what the picture holds count as changed.
  int top = y1, bottom = y0;
  std::vector<std::uint32_t> scaled(w == canvas.width ? 0 : std::size_t(x1 - x0));
  for (int py = y0; py < y1; ++py) {
    const std::uint32_t* source = &canvas.pixels[std::size_t((py - y) * canvas.height / h) * canvas.width];
    if (w == canvas.width) {
      source += x0 - x;
    } else {
      for (int px = x0; px < x1; ++px) scaled[std::size_t(px - x0)] = source[(px - x) * canvas.width / w];
      source = scaled.data();
    }
    std::uint32_t* row = &picture_[std::size_t(py) * logical_width_ + x0];
    const std::size_t bytes = std::size_t(x1 - x0) * 4;
    if (std::memcmp(row, source, bytes) == 0) continue;
    std::memcpy(row, source, bytes);
    top = std::min(top, py);
    bottom = py + 1;
  }
  if (top < bottom) changed_.push_back({x0, top, x1 - x0, bottom - top});
}

SDL_Rect SdlWindow::placement(int w, int h) const {
  if (w == logical_width_ && h == logical_height_) return {0, 0, w, h};
  const double scale = std::min(double(w) / logical_width_, double(h) / logical_height_);
  const int pw = int(logical_width_ * scale + 0.5), ph = int(logical_height_ * scale + 0.5);
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void SdlWindow::present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const bool natural = surface->w == logical_width_ && surface->h == logical_height_;
  if (!natural) whole_ = true;
  if (whole_) changed_.assign(1, SDL_Rect{0, 0, logical_width_, logical_height_});
  if (changed_.empty()) return;
  // The picture's 0xAARRGGBB is the desktop's own pixel wherever it runs
  // in 32 bits with red above green above blue; SDL converts any other.
  const Uint32 format = surface->format->format;
  const bool same_pixels = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(picture_.data(), logical_width_, logical_height_, 32,
                                                            logical_width_ * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return;
  SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (natural) {
    for (SDL_Rect r : changed_) {
      if (same_pixels) {
        for (int y = r.y; y < r.y + r.h; ++y)
          std::memcpy(static_cast<char*>(surface->pixels) + std::size_t(y) * surface->pitch + std::size_t(r.x) * 4,
                      &picture_[std::size_t(y) * logical_width_ + r.x], std::size_t(r.w) * 4);
      } else {
        SDL_Rect to = r;
        SDL_BlitSurface(picture, &r, surface, &to);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(window_, changed_.data(), int(changed_.size()));
  } else {
    // A window of another size: the whole picture, scaled to fit, on black.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect to = placement(surface->w, surface->h);
    if (to.w > 0 && to.h > 0) {
      if (same_pixels) {
        for (int y = 0; y < to.h; ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(surface->pixels) +
                                                       std::size_t(to.y + y) * surface->pitch) +
                      to.x;
          const std::uint32_t* source =
              &picture_[std::size_t(std::int64_t(y) * logical_height_ / to.h) * logical_width_];
          for (int x = 0; x < to.w; ++x) row[x] = source[std::int64_t(x) * logical_width_ / to.w];
        }
      } else {
        SDL_BlitScaled(picture, nullptr, surface, &to);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  }
  SDL_FreeSurface(picture);
  changed_.clear();
  whole_ = false;
}

SDL_Point SdlWindow::to_logical(int x, int y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const SDL_Rect at = placement(w, h);
  if (at.w <= 0 || at.h <= 0) return {-1, -1};
  // Rounded down, so that a point left of or above the picture stays outside it.
  const auto scale = [](std::int64_t v, int to, int of) {
    const std::int64_t n = v * to;
    return int(n >= 0 ? n / of : (n - of + 1) / of);
  };
  return {scale(x - at.x, logical_width_, at.w), scale(y - at.y, logical_height_, at.h)};
}

bool SdlWindow::desktop_pending() const {
  if (!x_display_) return true;
  // Events Xlib read along with a reply (the one a present waits for) lie in its queue.
  if (QLength(static_cast<Display*>(x_display_)) > 0) return true;
  pollfd fd{desktop_fd_, POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

bool SdlWindow::next_event(SDL_Event& event) {
  const auto take = [&] { return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; };
  if (take()) return true;
  if (desktop_quiet_) {
    desktop_quiet_ = false;  // wait() has just looked
    return false;
  }
  if (!desktop_pending()) return false;
  SDL_PumpEvents();
  return take();
}

bool SdlWindow::wait(std::int64_t timeout_us, int also) {
  const auto now_us = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  };
  // A wait to the end of time (a run without --until) has no end to reach.
  const std::int64_t start = now_us();
  const std::int64_t end =
      timeout_us < 0 || timeout_us > std::numeric_limits<std::int64_t>::max() - start ? -1 : start + timeout_us;
  for (;;) {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
    const std::int64_t left = end < 0 ? -1 : std::max<std::int64_t>(end - now_us(), 0);
    if (!x_display_) {
      // Without the desktop's connection SDL waits, and looks at `also` now and then.
      if (also >= 0) {
        pollfd fd{also, POLLIN, 0};
        if (poll(&fd, 1, 0) > 0) return true;
      }
      if (left == 0) return false;
      const std::int64_t step_ms = also >= 0 ? 10 : left < 0 ? 1000 : std::min<std::int64_t>(left / 1000, 1000);
      if (SDL_WaitEventTimeout(nullptr, int(std::max<std::int64_t>(step_ms, 1)))) return false;
      continue;
    }
    if (QLength(static_cast<Display*>(x_display_)) > 0) {
      SDL_PumpEvents();
      if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
    }
    pollfd fds[2] = {{desktop_fd_, POLLIN, 0}, {also, POLLIN, 0}};
    timespec t{time_t(left / 1000000), long(left % 1000000) * 1000};
    const int ready = ppoll(fds, also < 0 ? 1 : 2, left < 0 ? nullptr : &t, nullptr);
    if (ready < 0 && errno != EINTR) return false;
    if (fds[0].revents & POLLIN) {
      SDL_PumpEvents();  // what SDL makes of it, if anything, is looked at above
      if (also < 0 || !(fds[1].revents & POLLIN)) continue;
    }
    desktop_quiet_ = !(fds[0].revents & POLLIN) && QLength(static_cast<Display*>(x_display_)) == 0;
    if (also >= 0 && (fds[1].revents & POLLIN)) return true;
    if (ready == 0 || (end >= 0 && now_us() >= end)) return false;
    desktop_quiet_ = false;
  }
}

void SdlWindow::show(bool shown) {
  if (shown) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
  whole_ = true;
}

}  // namespace kitpc
