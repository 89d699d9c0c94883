// What the panels' tests read back from a run: its snapshots as colour
// numbers, the text in their 8x16 cells, and the gate model replayed from
// the run's port writes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/png_image.h"
#include "ports/board_state.h"
#include "screen/font.h"
#include "support/kit_run.h"

namespace paneltest {

using Frame = kitpc::GraphicsScreen::Frame;

// A file for a script's snap, named in full (the run's own folder is made
// only when it starts).
inline std::filesystem::path temp_file(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("panels-" + std::to_string(getpid()) + "-" + name);
}

inline std::unique_ptr<Frame> picture(const std::filesystem::path& png) {
  auto frame = kitpc::read_png(png.string());
  if (!frame) return nullptr;
  return std::make_unique<Frame>(*frame);
}

inline int at(const Frame& f, int x, int y) { return f[y * kitpc::GraphicsScreen::width + x]; }

// The characters standard output left in `length` cells from 1-based
// column x, row y: white on black in the 8x16 font; '?' for a cell that
// holds no character.
inline std::string cell_text(const Frame& f, int x, int y, int length) {
  const kitpc::Font& font = kitpc::vga_font_8x16();
  std::string out;
  for (int cell = 0; cell < length; ++cell) {
    const int left = (x - 1 + cell) * 8, top = (y - 1) * 16;
    char found = '?';
    for (int c = 32; c < 127 && found == '?'; ++c) {
      bool same = true;
      for (int r = 0; r < 16 && same; ++r)
        for (int b = 0; b < 8 && same; ++b)
          same = at(f, left + b, top + r) == (font.glyph(static_cast<std::uint8_t>(c))[r] & (0x80 >> b) ? 15 : 0);
      if (same) found = static_cast<char>(c);
    }
    out += found;
  }
  return out;
}

// The gate model after the run's port writes up to `until_ms`.
inline kitpc::ModelState gate_after(const kittest::Run& run, double until_ms) {
  kitpc::BoardState board;
  board.module = kitpc::Module::gate;
  for (const kittest::LogLine& l : run.events("out")) {
    if (l.time_ms > until_ms) break;
    kitpc::latch_data(board, static_cast<std::uint8_t>(std::stoi(l.args.substr(5), nullptr, 16)));
  }
  return board.model;
}

}  // namespace paneltest
