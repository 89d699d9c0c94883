// `kit` in a window: every program that is built, by family, with its line and
// the board module it wants. Choosing one runs it on the same board; when it
// ends the list comes back and says how it ended.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/window/picture.h"
#include "display/window/sdl_window.h"
#include "catalogue/catalogue.h"
#include "kit/kit_commands.h"

namespace kitpc {

namespace {

constexpr int width = 640, height = 480, row_height = 16;
constexpr int list_top = 2 * row_height, list_rows = height / row_height - 4;

struct Row {
  std::string text;
  const ProgramInfo* program;  // null for a family's heading
};

}  // namespace

int run_window_chooser(const std::filesystem::path& bin_dir, const Config& config) {
  std::vector<Row> rows;
  for (const CatalogueLine& entry : built_programs(bin_dir)) {
    if (!entry.program) {
      rows.push_back({std::string(entry.family) + ":", nullptr});
      continue;
    }
    const ProgramInfo& p = *entry.program;
    std::string line = "  " + std::string(p.name);
    line.resize(16, ' ');
    line += p.module ? std::string(module_name(*p.module)) : "no board";
    line.resize(26, ' ');
    line += p.summary;
    if (line.size() > 80) line.resize(80);
    rows.push_back({line, &p});
  }
  std::vector<int> choices;
  for (int i = 0; i < int(rows.size()); ++i)
    if (rows[i].program) choices.push_back(i);
  if (choices.empty()) throw UsageError("no program of the kit is built");

  SdlWindow window("kit", width, height);
  Canvas canvas(width, height);
  int chosen = 0, first_row = 0;
  std::string message = "Up/Down and Enter, or a click, run a program; Esc leaves.";

  auto run = [&](const ProgramInfo& p) {
    Config program_config = config;
    program_config.module = p.module;
    window.show(false);
    const int code = run_program(bin_dir / p.name, program_config, {}, false);
    window.show(true);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // input meant for the program is not ours
    message = how_it_ended(p.name, code);
  };

  for (;;) {
    const int row = choices[chosen];
    if (row < first_row) first_row = row;
    if (row >= first_row + list_rows) first_row = row - list_rows + 1;
    canvas.fill_rect(0, 0, width, height, pc_colour(1));
    canvas.text(0, 0, " The trainer kit: choose a program", pc_colour(15), pc_colour(3));
    for (int i = 0; i < list_rows && first_row + i < int(rows.size()); ++i) {
      const Row& r = rows[first_row + i];
      const bool selected = first_row + i == row;
      if (selected) canvas.fill_rect(0, list_top + i * row_height, width, row_height, pc_colour(7));
      canvas.text(0, list_top + i * row_height, r.text,
                  selected ? pc_colour(0) : r.program ? pc_colour(7) : pc_colour(14));
    }
    canvas.text(0, height - row_height, message, pc_colour(15));
    window.clear();
    window.copy(canvas, 0, 0, width, height);
    window.present();

    SDL_Event e;
    if (!SDL_WaitEvent(&e)) return 1;
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) return 0;
    if (e.type == SDL_KEYDOWN) {
      const int last = int(choices.size()) - 1;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_UP: chosen = std::max(chosen - 1, 0); break;
        case SDL_SCANCODE_DOWN: chosen = std::min(chosen + 1, last); break;
        case SDL_SCANCODE_PAGEUP: chosen = std::max(chosen - list_rows, 0); break;
        case SDL_SCANCODE_PAGEDOWN: chosen = std::min(chosen + list_rows, last); break;
        case SDL_SCANCODE_HOME: chosen = 0; break;
        case SDL_SCANCODE_END: chosen = last; break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: run(*rows[choices[chosen]].program); break;
        case SDL_SCANCODE_ESCAPE: return 0;
        default: break;
      }
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
      const int clicked = first_row + (e.button.y - list_top) / row_height;
      if (e.button.y >= list_top && clicked < int(rows.size()) && rows[clicked].program) {
        chosen = int(std::find(choices.begin(), choices.end(), clicked) - choices.begin());
        run(*rows[clicked].program);
      }
    } else if (e.type == SDL_MOUSEWHEEL) {
      chosen = std::clamp(chosen - e.wheel.y, 0, int(choices.size()) - 1);
    }
  }
}

}  // namespace kitpc
