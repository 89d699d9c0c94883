// `kit board` in a window: the board panel alone, live, until the window closes.
#include <SDL.h>

#include <optional>
#include <utility>

#include "display/pixels/board_panel.h"
#include "display/window/sdl_keys.h"
#include "display/window/sdl_window.h"
#include "kit/kit_commands.h"
#include "ports/board_choice.h"
#include "ports/board_store.h"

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
  // Drawn only when the board changed or its animation runs; another
  // process's changes are looked for about 60 times a second.
  bool exposed = true;
  std::pair<int, int> mouse{-1, -1};  // where the mouse last moved, for its wheel
  for (;;) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 16)) {
      do {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
          panel.mouse_up();  // a switch held by the mouse is let go
          return 0;
        }
        if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
          exposed = true;
        if (e.type == SDL_MOUSEBUTTONDOWN) panel.mouse_down(e.button.x, e.button.y, e.button.button == SDL_BUTTON_RIGHT);
        if (e.type == SDL_MOUSEBUTTONUP) panel.mouse_up();
        if (e.type == SDL_MOUSEMOTION) mouse = {e.motion.x, e.motion.y};
        if (e.type == SDL_MOUSEWHEEL) panel.mouse_wheel(mouse.first, mouse.second, e.wheel.y);
        if (e.type == SDL_KEYDOWN)
          if (const auto key = analyser_key_from_sdl(e.key.keysym.scancode, e.key.keysym.mod)) panel.analyser_key(*key);
      } while (SDL_PollEvent(&e));
    }
    const std::uint32_t now = SDL_GetTicks();
    const bool changed = panel.needs_draw(now);
    if (!changed && !exposed) continue;
    if (changed) panel.draw(canvas, 0, now);
    window.clear();
    window.copy(canvas, 0, 0, BoardPanel::width, BoardPanel::height, true);
    window.present();
    exposed = false;
  }
}

}  // namespace kitpc
