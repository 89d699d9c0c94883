// The chooser of `kit`: every program that is built, by family, drawn on a
// text screen that any display shows. Keys and clicks choose a program; the
// chooser runs it and says how it ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "keyboard/keyboard.h"
#include "catalogue/catalogue.h"
#include "machine/config.h"
#include "screen/text_screen.h"

namespace kitpc {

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

  void draw(TextScreen& screen);

 private:
  void move(int step);
  void jump_to_letter(char letter);

  std::vector<CatalogueLine> lines_;
  std::size_t selected_ = 0, top_ = 0;
  std::string result_, said_;
};

// `text` cut at the last word boundary that leaves it at most `width`
// characters, "..." marking the cut.
std::string shorten_at_word(std::string_view text, std::size_t width);
// `text` in lines of at most `width` characters, broken between words (a
// word longer than a line is broken where the line ends).
std::vector<std::string> wrap_at_words(std::string_view text, std::size_t width);

}  // namespace kitpc
