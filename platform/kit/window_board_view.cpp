// `kit board` in a window: the board panel alone, live, until the window closes.
#include <SDL.h>

#include <optional>

#include "display/pixels/board_panel.h"
#include "display/window/sdl_keys.h"
#include "display/window/sdl_window.h"
#include "kit/kit_commands.h"
#include "ports/board_choice.h"
#include "ports/board_store.h"
#include "ports/board_watch.h"

namespace kitpc {

int run_window_board_view(const Config& config) {
  const std::optional<BoardChoice> board = parse_board_choice(config.board);
  if (!board || board->kind != BoardChoice::Kind::sim)
    throw UsageError("kit board shows the simulated board only (--board sim[:FILE])");
  BoardStore store(board->where.empty() ? BoardStore::default_path() : board->where);
  if (config.module) store.update([&](BoardState& s) { select_module(s, *config.module); });
  if (config.idle_low) store.update([&](BoardState& s) { s.idle_low = *config.idle_low; });
  SdlWindow window("kit board", BoardPanel::width, BoardPanel::height);
  BoardPanel panel(&store);
  Canvas canvas(BoardPanel::width, BoardPanel::height);
  BoardWatch watch(store);
  // Drawn only when the board changed or its animation runs; between
  // pictures it sleeps until the desktop or the board has something new.
  constexpr std::int64_t frame_us = 16667, scroll_look_us = 50000;
  bool exposed = true, animating = true;
  std::uint64_t shown = store.generation();
  SDL_Point mouse{-1, -1};  // where the mouse last moved, for its wheel
  for (;;) {
    watch.arm(shown);
    // A shown analyser scrolls with the time: looked at as the window of a
    // waiting program looks at it.
    const bool scrolling = panel.analyser_shown() && !panel.analyser().paused();
    window.wait(animating ? frame_us : scrolling ? scroll_look_us : -1, watch.fd());
    SDL_Event e;
    while (window.next_event(e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        panel.mouse_up();  // a switch held by the mouse is let go
        return 0;
      }
      if (e.type == SDL_WINDOWEVENT) exposed = true;
      if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        const SDL_Point at = window.to_logical(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) panel.mouse_down(at.x, at.y, e.button.button == SDL_BUTTON_RIGHT);
        else panel.mouse_up();
      }
      if (e.type == SDL_MOUSEMOTION) mouse = window.to_logical(e.motion.x, e.motion.y);
      if (e.type == SDL_MOUSEWHEEL) panel.mouse_wheel(mouse.x, mouse.y, e.wheel.y);
      if (e.type == SDL_KEYDOWN)
        if (const auto key = analyser_key_from_sdl(e.key.keysym.scancode, e.key.keysym.mod)) panel.analyser_key(*key);
    }
    shown = store.generation();
    const std::uint32_t now = SDL_GetTicks();
    animating = panel.needs_draw(now);
    if (!animating && !exposed) continue;
    if (animating) panel.draw(canvas, 0, now);
    if (exposed) window.repaint();
    window.put(canvas, 0, 0, BoardPanel::width, BoardPanel::height);
    window.present();
    exposed = false;
  }
}

}  // namespace kitpc
