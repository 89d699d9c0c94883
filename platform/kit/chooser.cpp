#include "kit/chooser.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "kit/exercises.h"
#include "kit/kit_commands.h"

namespace kitpc {

namespace {

constexpr std::uint8_t normal = 0x17, heading = 0x1E, highlighted = 0x70, title = 0x71, about = 0x1F, note = 0x1B,
                       help = 0x30;
// From the top: the title, a blank row, the list; from the bottom: the
// keys, what the last program said and how it ended, a blank row, the
// lines about the chosen program, the row that marks more below.
constexpr int list_top = 2, about_rows = 2, rows_under_list = 9;

// The board a program is written for, as its line in the list shows it:
// the module, the idle bits its exercise assumes, the window it needs.
std::string board_column(const ProgramInfo& p) {
  if (!p.module) return p.graphics ? "window" : "no board";
  std::string out(module_name(*p.module));
  if (p.idle_low) out += " " + std::string(idle_setting(p));
  if (p.graphics) out += ", window";
  return out;
}

// The last line a program wrote to its error output, if any.
std::string last_line(int fd) {
  std::string text;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

// Writes `s` at (x, y), padded with blanks to `width` cells, cut at the page's edge.
void text(TextPage& page, int x, int y, std::uint8_t attribute, std::string_view s, int width) {
  for (int i = 0; i < width && x + i < page.columns; ++i) {
    const bool inside = i < static_cast<int>(s.size());
    page.put(x + i, y, inside ? static_cast<std::uint8_t>(s[static_cast<std::size_t>(i)]) : ' ', attribute);
  }
}

}  // namespace

std::string shorten_at_word(std::string_view s, std::size_t width) {
  if (s.size() <= width) return std::string(s);
  constexpr std::string_view mark = "...";
  if (width <= mark.size()) return std::string(mark.substr(0, width));
  std::size_t cut = width - mark.size();
  const std::size_t space = s.substr(0, cut + 1).rfind(' ');
  if (space != std::string_view::npos && space > 0) cut = space;
  std::string out(s.substr(0, cut));
  while (!out.empty() && (out.back() == ' ' || out.back() == ',')) out.pop_back();
  return out + std::string(mark);
}

std::vector<std::string> wrap_at_words(std::string_view s, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  while (!s.empty()) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.empty()) break;
    if (s.size() <= width) {
      lines.emplace_back(s);
      break;
    }
    std::size_t cut = s.substr(0, width + 1).rfind(' ');
    if (cut == std::string_view::npos || cut == 0) cut = width;
    std::string line(s.substr(0, cut));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
    s.remove_prefix(cut);
  }
  return lines;
}

std::vector<CatalogueLine> chooser_lines(const std::filesystem::path& bin_dir, const ExerciseFolder& exercises) {
  std::vector<CatalogueLine> lines = built_programs(bin_dir);
  for (const CatalogueLine& line : exercises.lines()) lines.push_back(line);
  return lines;
}

Chooser::Chooser(std::vector<CatalogueLine> lines) : lines_(std::move(lines)) { move(1); }

const ProgramInfo* Chooser::chosen() const { return selected_ < lines_.size() ? lines_[selected_].program : nullptr; }

Chooser::Action Chooser::key(Key key) {
  if (key.ch == 0x1B || key.ch == 'q' || key.ch == 'Q' || key.ch == 0x03) return Action::leave;
  if (key.ch == 0x0D) return chosen() ? Action::run : Action::none;
  if (key.ch == 0) {
    switch (key.scan) {
      case scan::up: move(-1); break;
      case scan::down: move(1); break;
      case scan::pgup: move(-list_rows_); break;
      case scan::pgdn: move(list_rows_); break;
      case scan::home: selected_ = 0, move(1); break;
      case scan::end: selected_ = lines_.size(), move(-1); break;
      default: break;
    }
    return Action::none;
  }
  if (std::isalnum(key.ch)) jump_to_letter(static_cast<char>(key.ch));
  return Action::none;
}

Chooser::Action Chooser::click(int row) {
  const std::size_t at = top_ + static_cast<std::size_t>(row - list_top);
  if (row < list_top || row >= list_top + list_rows_ || at >= lines_.size() || !lines_[at].program) return Action::none;
  selected_ = at;
  return Action::run;
}

// The next program (going `step` lines at a time) from the one chosen; stays put at the ends.
void Chooser::move(int step) {
  const int count = static_cast<int>(lines_.size());
  int at = static_cast<int>(selected_);
  const int direction = step < 0 ? -1 : 1;
  for (int moved = 0;
       moved < std::abs(step) || (at >= 0 && at < count && !lines_[static_cast<std::size_t>(at)].program);) {
    const int next = at + direction;
    if (next < 0 || next >= count) break;
    at = next;
    if (lines_[static_cast<std::size_t>(at)].program) ++moved;
  }
  if (at >= 0 && at < count && lines_[static_cast<std::size_t>(at)].program) selected_ = static_cast<std::size_t>(at);
}

// The next program after the chosen one whose name starts with `letter`.
void Chooser::jump_to_letter(char letter) {
  for (std::size_t i = 1; i <= lines_.size(); ++i) {
    const std::size_t at = (selected_ + i) % lines_.size();
    const ProgramInfo* p = lines_[at].program;
    if (p && !p->name.empty() &&
        std::tolower(static_cast<unsigned char>(p->name[0])) == std::tolower(static_cast<unsigned char>(letter))) {
      selected_ = at;
      return;
    }
  }
}

void Chooser::run_chosen(const std::filesystem::path& bin_dir, const Config& config) {
  const ProgramInfo* program = chosen();
  if (!program) return;
  Config run_config = config;
  if (!run_config.module && program->module) apply_option(run_config, "module", module_name(*program->module));
  std::filesystem::path file = bin_dir / program->name;
  if (!program->source.empty()) {
    // The user's own exercise is built first; the compiler's first complaint
    // stands under the list when it does not compile.
    std::string why;
    try {
      const ExerciseBuild build = build_exercise(*program, CompilerMessages::kept);
      if (build.built) file = build.program;
      else if ((why = first_error(build.messages)).empty()) why = "the compiler failed";
    } catch (const std::exception& e) {
      why = e.what();
    }
    if (!why.empty()) {
      result_ = std::string(program->name) + " does not build (kit " + std::string(program->name) + " shows why)";
      said_ = why;
      return;
    }
  }
  // What the program says on its error output (why it refused to run, say)
  // would be lost under the chooser: keep it, and show its last line.
  std::fflush(stderr);
  std::FILE* errors = std::tmpfile();
  const int saved_stderr = dup(STDERR_FILENO);
  if (errors) dup2(fileno(errors), STDERR_FILENO);
  const int code = run_program(file, *program, run_config, {}, false);
  if (errors) {
    dup2(saved_stderr, STDERR_FILENO);
    said_ = last_line(fileno(errors));
    std::fclose(errors);
  }
  close(saved_stderr);
  result_ = how_it_ended(program->name, code);
}

void Chooser::draw(TextScreen& screen) {
  TextPage page(screen.columns(), TextScreen::rows);
  draw(page);
  for (int y = 0; y < page.rows; ++y)
    for (int x = 0; x < page.columns; ++x)
      screen.put(x, y, static_cast<std::uint8_t>(page.at(x, y) & 0xFF), static_cast<std::uint8_t>(page.at(x, y) >> 8));
  screen.set_cursor_shape(0x20, screen.cursor_end());  // no cursor
}

void Chooser::draw(TextPage& page) {
  const int width = page.columns;
  list_rows_ = page.rows - rows_under_list;
  const int more_row = list_top + list_rows_, about_top = more_row + 1, result_row = page.rows - 3,
            said_row = page.rows - 2;
  for (std::uint16_t& cell : page.cells) cell = static_cast<std::uint16_t>(' ' | normal << 8);
  text(page, 0, 0, title, " The trainer kit: choose a program", width);
  if (lines_.empty()) text(page, 2, list_top, normal, "No program of the kit is built next to kit.", width);
  // The board column as wide as its longest entry, so that it never runs
  // into the line about the program.
  std::size_t name_width = 0, board_width = 0;
  for (const CatalogueLine& line : lines_) {
    if (!line.program) continue;
    name_width = std::max(name_width, line.program->name.size());
    board_width = std::max(board_width, board_column(*line.program).size());
  }
  // Keep the chosen line in the window, with its heading when it fits.
  const auto rows = static_cast<std::size_t>(list_rows_);
  if (selected_ < top_ + 1) top_ = selected_ > 0 ? selected_ - 1 : 0;
  if (selected_ >= top_ + rows) top_ = selected_ - rows + 1;
  if (top_ + rows > lines_.size()) top_ = lines_.size() > rows ? lines_.size() - rows : 0;
  for (int row = 0; row < list_rows_ && top_ + static_cast<std::size_t>(row) < lines_.size(); ++row) {
    const std::size_t at = top_ + static_cast<std::size_t>(row);
    const CatalogueLine& line = lines_[at];
    const int y = list_top + row;
    if (!line.program) {
      text(page, 1, y, heading, line.family, width - 2);
      continue;
    }
    const ProgramInfo& p = *line.program;
    std::string row_text = " " + std::string(p.name);
    row_text.resize(1 + name_width + 2, ' ');
    row_text += board_column(p);
    row_text.resize(1 + name_width + 2 + board_width + 2, ' ');
    const auto row_width = static_cast<std::size_t>(width - 3);
    row_text += shorten_at_word(p.summary, row_width - std::min(row_text.size() + 1, row_width));
    text(page, 2, y, at == selected_ ? highlighted : normal, row_text, static_cast<int>(row_width));
  }
  // What is scrolled off, above the list and below it.
  if (top_ > 0) {
    const std::string mark = "\x1E " + std::to_string(top_) + " more above";
    text(page, width - static_cast<int>(mark.size()) - 2, list_top - 1, note, mark, static_cast<int>(mark.size()));
  }
  if (top_ + rows < lines_.size()) {
    const std::string mark = "\x1F " + std::to_string(lines_.size() - top_ - rows) + " more below";
    text(page, width - static_cast<int>(mark.size()) - 2, more_row, note, mark, static_cast<int>(mark.size()));
  }
  const auto about_width = static_cast<std::size_t>(width - 4);
  if (const ProgramInfo* p = chosen()) {
    const std::string whole = std::string(p->name) + " (" + board_column(*p) + "): " + std::string(p->summary);
    std::vector<std::string> about_lines = wrap_at_words(whole, about_width);
    if (about_lines.size() > about_rows) {  // what does not fit joins the last row, shortened
      for (std::size_t i = about_rows; i < about_lines.size(); ++i) about_lines[about_rows - 1] += " " + about_lines[i];
      about_lines[about_rows - 1] = shorten_at_word(about_lines[about_rows - 1], about_width);
      about_lines.resize(about_rows);
    }
    for (std::size_t i = 0; i < about_lines.size(); ++i)
      text(page, 2, about_top + static_cast<int>(i), about, about_lines[i], width - 4);
  }
  text(page, 1, result_row, note, result_, width - 2);
  text(page, 1, said_row, note, shorten_at_word(said_, static_cast<std::size_t>(width - 2)), width - 2);
  text(page, 0, page.rows - 1, help,
       " \x18\x19 choose   Enter run   a letter: the next with it   Esc, q or Ctrl-C leave", width);
}

}  // namespace kitpc
