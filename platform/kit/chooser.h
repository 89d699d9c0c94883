// The chooser of `kit`: every program that is built, by family, drawn on a
// text screen that any display shows. Keys and clicks choose a program; the
// chooser runs it and says how it ended.
#pragma once

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/keyboard.h"
#include "catalogue/catalogue.h"
#include "kit/exercises.h"
#include "machine/config.h"
#include "screen/text_screen.h"

namespace kitpc {

// A text picture of any size, a code page 437 character and an attribute
// a cell: what the chooser draws, shown on the PC's text screen in the
// window and on the whole terminal in a terminal.
struct TextPage {
  TextPage(int page_columns, int page_rows)
      : columns(page_columns), rows(page_rows), cells(static_cast<std::size_t>(page_columns * page_rows), 0x1720) {}
  void put(int x, int y, std::uint8_t ch, std::uint8_t attribute) {
    if (x >= 0 && x < columns && y >= 0 && y < rows)
      cells[static_cast<std::size_t>(y * columns + x)] = static_cast<std::uint16_t>(ch | attribute << 8);
  }
  std::uint16_t at(int x, int y) const { return cells[static_cast<std::size_t>(y * columns + x)]; }

  int columns, rows;
  std::vector<std::uint16_t> cells;  // character | attribute << 8, row after row
};

// What the chooser lists: the kit's programs built in `bin_dir`, then the
// user's exercises (which must outlive the lines).
std::vector<CatalogueLine> chooser_lines(const std::filesystem::path& bin_dir, const ExerciseFolder& exercises);

class Chooser {
 public:
  enum class Action { none, run, leave };

  explicit Chooser(std::vector<CatalogueLine> lines);

  bool empty() const { return chosen() == nullptr; }
  const ProgramInfo* chosen() const;
  // A key of the PC keyboard: arrows, Home, End and the page keys choose,
  // Enter runs, a letter goes to the next program that starts with it, Esc,
  // q and Ctrl-C leave.
  Action key(Key key);
  // A click on row `row` of the text screen: a program's line runs it.
  Action click(int row);

  // Runs the chosen program on the virtual PC of `config` (with the
  // program's own module, unless the user chose one), waiting for it; keeps
  // how it ended and the last line it wrote to its error output.
  void run_chosen(const std::filesystem::path& bin_dir, const Config& config);

  // The list takes the rows the page has (at least 25), the lines its
  // columns (at least 80); marks say when programs are scrolled off.
  void draw(TextPage& page);
  void draw(TextScreen& screen);

 private:
  void move(int step);
  void jump_to_letter(char letter);

  std::vector<CatalogueLine> lines_;
  std::size_t selected_ = 0, top_ = 0;
  int list_rows_ = 16;  // as the last picture had room for
  std::string result_, said_;
};

// `text` cut at the last word boundary that leaves it at most `width`
// characters, "..." marking the cut.
std::string shorten_at_word(std::string_view text, std::size_t width);
// `text` in lines of at most `width` characters, broken between words (a
// word longer than a line is broken where the line ends).
std::vector<std::string> wrap_at_words(std::string_view text, std::size_t width);

}  // namespace kitpc
