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
#include "support/graphics_picture.h"
#include "support/kit_run.h"

namespace paneltest {

using kittest::Frame;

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

inline int at(const Frame& f, int x, int y) { return kittest::pixel_at(f, x, y); }
using kittest::cell_text;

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
