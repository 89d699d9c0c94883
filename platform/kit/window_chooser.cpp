// `kit` in a window: the chooser's text screen drawn as the PC's window
// draws text; the program chosen runs in a window of its own, and when it
// ends the chooser comes back.
#include <SDL.h>

#include <array>
#include <cstdio>

#include "display/pixels/picture.h"
#include "display/window/sdl_keys.h"
#include "display/window/sdl_window.h"
#include "kit/chooser.h"
#include "kit/exercises.h"
#include "kit/kit_commands.h"

namespace kitpc {

namespace {

int choose_in_window(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder,
                     const Config& config) {
  const ExerciseFolder exercises = read_exercise_folder(exercise_folder);
  Chooser chooser(chooser_lines(bin_dir, exercises));
  if (chooser.empty()) throw UsageError("no program of the kit is built");
  // The click that gives the window the focus again (after a program's own
  // window closed) is a click on the chooser, not one for the system.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SdlWindow window("kit", text_picture_width, text_picture_height);
  TextScreen screen;
  std::array<std::uint8_t, TextScreen::memory_size> shown{};
  bool redraw = true;
  for (;;) {
    chooser.draw(screen);
    if (redraw || screen.memory() != shown) {
      if (redraw) window.repaint();
      window.put(draw_text_screen(screen, true, false), 0, 0, text_picture_width, text_picture_height);
      window.present();
      shown = screen.memory();
      redraw = false;
    }
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) return 1;
    Chooser::Action action = Chooser::Action::none;
    switch (e.type) {
      case SDL_QUIT: return 0;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return 0;
        if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESTORED)
          redraw = true;
        break;
      case SDL_KEYDOWN:
        if (auto key = pc_key_from_sdl(e.key.keysym.scancode, e.key.keysym.mod)) action = chooser.key(*key);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
          action =
              chooser.click(window.to_logical(e.button.x, e.button.y).y / (text_picture_height / TextScreen::rows));
        break;
      case SDL_MOUSEWHEEL:
        for (int n = e.wheel.y; n != 0; n += n > 0 ? -1 : 1) chooser.key(Key{0, n > 0 ? scan::up : scan::down});
        break;
      default: break;
    }
    if (action == Chooser::Action::leave) return 0;
    if (action == Chooser::Action::run) {
      window.show(false);
      chooser.run_chosen(bin_dir, config);
      // What came while the program ran is stale; what comes once the window
      // is back (the next click, a close) is the user's and is kept.
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      window.show(true);
      redraw = true;
    }
  }
}

}  // namespace

int run_window_chooser(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder,
                       const Config& config) {
  try {
    return choose_in_window(bin_dir, exercise_folder, config);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    return 2;
  }
}

}  // namespace kitpc
