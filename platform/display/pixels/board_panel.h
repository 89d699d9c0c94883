// The trainer board beside the screen (and alone in `kit board`): the module
// on it drawn as the real one looks, the data and status bytes, and the five
// switches worked with the mouse. Every change goes through the board store's
// lock, so a program in another process sees it at its next read.
#pragma once

#include <cstdint>

#include "display/pixels/picture.h"
#include "ports/board_device.h"
#include "ports/board_store.h"
#include "ports/line_analyser.h"

namespace kitpc {

class BoardPanel {
 public:
  static constexpr int width = 320;
  static constexpr int height = 480;

  // The simulated board's store, or a real board (whose bytes alone are shown).
  explicit BoardPanel(BoardStore* store, Board* real_board = nullptr) : store_(store), real_(real_board) {}

  // Draws the panel at (x0, 0) of `canvas`; `now_ms` paces the animations.
  void draw(Canvas& canvas, int x0, std::uint32_t now_ms);
  // Whether a drawing now would differ from the last one: the board's state
  // as the panel shows it changed, or an animation runs (the rotor catching
  // up, the DC motor turning, the STALL sign's second ending).
  bool needs_draw(std::uint32_t now_ms);
  // Mouse on the panel, in its own pixels (any value: what lies off the
  // panel hits nothing). Returns true when it changed the board.
  bool mouse_down(int x, int y, bool right_button);
  bool mouse_up();
  // A turn of the mouse wheel over the panel: over the analyser, a zoom
  // (up: in). True when it changed what the panel shows.
  bool mouse_wheel(int x, int y, int steps);

  // The logic analyser in the place of the module's picture (hidden at
  // first; only on the simulated board). While hidden it costs nothing.
  enum class AnalyserKey { show_or_hide, pause, zoom_in, zoom_out };
  // Returns true when the key changed what the panel shows.
  bool analyser_key(AnalyserKey key);
  bool analyser_shown() const { return analyser_shown_; }
  LineAnalyser& analyser() { return analyser_; }
  const LineAnalyser& analyser() const { return analyser_; }

  // Where switch SWn's button is, in panel pixels (its centre).
  static int switch_x(int n) { return 36 + n * 62; }
  static int switch_y() { return 400; }

 private:
  void draw_module(Canvas& c, int x0, const BoardState& s, std::uint32_t now_ms);
  bool animating(const BoardState& s, std::uint32_t now_ms) const;

  // What the last drawing showed, to tell whether the next one would differ.
  // Board state comes from the store, whose every write (data_writes) would
  // otherwise count as a change; only what is drawn is compared.
  struct Shown {
    std::uint8_t data, idle_low, held, toggled, status;
    Module module;
    std::int16_t status_override;
    std::int32_t rotor_half_steps, steps, stalls, door_half_steps, door_stalls, gate_lowered;
    std::int8_t direction, last_phase;
    bool operator==(const Shown&) const = default;
  };
  static Shown shown_of(const BoardState& s);

  BoardStore* store_;
  Board* real_;
  int pressed_switch_ = -1;  // held down by the mouse
  // The rotor as drawn: it follows the model one step at a time, so no step
  // is lost to a slow screen.
  std::int64_t shown_half_steps_ = 0;
  bool rotor_known_ = false;
  std::int32_t seen_stalls_ = 0;
  std::uint32_t stall_until_ms_ = 0;
  bool stall_shown_ = false;  // the STALL sign is in the last drawing
  bool drawn_ = false;
  Shown shown_{};
  std::uint32_t last_frame_ms_ = 0;
  double motor_angle_ = 0;
  bool analyser_shown_ = false;
  bool analyser_changed_ = false;  // since the last drawing: followed, or the user's
  LineAnalyser analyser_;
};

}  // namespace kitpc
