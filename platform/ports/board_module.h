// The modules that plug onto the simulated board, one row each: the name
// --module gives it, its model (what it does with the patterns on the data
// lines and the switches it closes itself), and its pictures on the board
// panel and in the terminal's board view. A new module is its row and the
// source that fills it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ports/board_state.h"
#include "screen/canvas.h"
#include "screen/text_screen.h"

namespace kitpc {

// The board panel's colours, which the modules' pictures share.
namespace panel_colour {
constexpr std::uint32_t white = 0xFFFFFFFF, grey = 0xFFA0A0A0, dark = 0xFF303030, led_on = 0xFFFF3030,
                        led_off = 0xFF502020, yellow = 0xFFFFE040, black = 0xFF000000;
}

// Where a module's picture goes on the board panel, and how its moving
// parts stand this frame.
struct PanelPlace {
  int left, top, middle;  // the panel's left edge, the picture's top, the panel's middle
};
struct PanelMotion {
  double rotor_turns;  // the stepping motor's rotor as drawn (it follows the model a few steps a frame)
  double motor_turns;  // a free-running motor, as far as it turned
  bool stalled;        // the stepping motor slipped a moment ago
};

// Text in the terminal's board view: its attributes, and cells written at
// a column and a row.
namespace view_colour {
constexpr std::uint8_t background = 0x07, title = 0x1F, label = 0x0E, dim = 0x08, lit = 0x0C, help = 0x70;
}
class TextPainter {
 public:
  explicit TextPainter(TextScreen& screen) : screen_(screen) {}
  void text(int x, int y, std::uint8_t attribute, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      screen_.put(x + static_cast<int>(i), y, static_cast<std::uint8_t>(s[i]), attribute);
  }
  void fill(int y, std::uint8_t attribute) {
    text(0, y, attribute, std::string(static_cast<std::size_t>(screen_.columns()), ' '));
  }

 private:
  TextScreen& screen_;
};

struct BoardModule {
  Module module;
  std::string_view name;  // as --module names it
  // The model follows a new pattern on the data lines.
  void (*follow)(ModelState& model, std::uint8_t data);
  // The switches the module closes itself where its model stands (bit N =
  // SWN), on top of those pressed by hand: none but the lift's limit switches.
  std::uint8_t (*own_switches)(const ModelState& model);
  // The first field of its model read from outside that no run of it could
  // have produced, beyond the checks every model has; null when there is none.
  const char* (*out_of_range)(const ModelState& model);
  // Which way a free-running motor turns with these data lines (+1, -1; 0
  // standing), so that its picture keeps moving with nothing written.
  int (*turning)(std::uint8_t data);
  // Its picture on the board panel, and in the terminal's board view
  // between rows 6 and 12 (`now_ms` paces what turns there).
  void (*draw_panel)(Canvas& canvas, PanelPlace place, const BoardState& state, const PanelMotion& motion);
  void (*draw_text)(TextPainter& painter, const BoardState& state, std::int64_t now_ms);
};

// The row of `module`, which must be one of Module's.
const BoardModule& board_module(Module module);

// What the modules' rows are made of where two share it.
std::uint8_t no_own_switches(const ModelState& model);
int never_turning(std::uint8_t data);
void follow_nothing(ModelState& model, std::uint8_t data);
// The stepping motor's rotor with its coils, and its figures, on the panel
// and in the terminal (the gate's motor is one).
void draw_stepper_panel(Canvas& canvas, PanelPlace place, const BoardState& state, const PanelMotion& motion);
void draw_stepper_text(TextPainter& painter, const ModelState& model, std::uint8_t data, int row);
// printf into a std::string, for the modules' figures.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A bar of `width` cells, `fraction` of it filled; a fraction of a travel, within 0 to 1.
std::string text_bar(double fraction, int width);
double travel_fraction(int position, int travel);

}  // namespace kitpc
