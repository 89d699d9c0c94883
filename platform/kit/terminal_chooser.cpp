// `kit` in a terminal: every program that is built, by family, in a
// full-screen menu; the one chosen runs in this terminal, then the menu
// comes back and says how it ended.
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/terminal/key_decoder.h"
#include "display/terminal/terminal_renderer.h"
#include "display/terminal/terminal_session.h"
#include "catalogue/catalogue.h"
#include "kit/kit_commands.h"
#include "screen/text_screen.h"

namespace kitpc {

namespace {

constexpr std::uint8_t normal = 0x17, heading = 0x1E, chosen = 0x70, title = 0x71, note = 0x1B, help = 0x30;
constexpr int list_top = 2, list_rows = 19;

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

class Chooser {
 public:
  Chooser(const std::filesystem::path& bin_dir, const Config& config)
      : bin_dir_(bin_dir), config_(config), session_(TerminalSession::Screen::alternate) {
    lines_ = built_programs(bin_dir);
    move(1);
  }

  int run() {
    leave_on_signals();
    bool leaving = false;
    while (!leaving && !leave_requested()) {
      draw();
      session_.wait_for_input(decoder_.pending() ? 40000 : 1000000);
      const std::string bytes = session_.read_available();
      std::vector<Key> keys = bytes.empty() ? decoder_.timeout() : decoder_.feed(bytes);
      if (session_.resized()) renderer_.invalidate();
      for (const Key& key : keys)
        if (!handle(key)) leaving = true;
    }
    session_.restore();
    return 0;
  }

 private:
  // Returns false to leave.
  bool handle(Key key) {
    if (key.ch == 0x1B || key.ch == 'q' || key.ch == 'Q') return false;
    if (key.ch == 0x0D) {
      if (selected_ < lines_.size() && lines_[selected_].program) start(*lines_[selected_].program);
      return true;
    }
    if (key.ch == 0) {
      switch (key.scan) {
        case scan::up: move(-1); break;
        case scan::down: move(1); break;
        case scan::pgup: move(-list_rows); break;
        case scan::pgdn: move(list_rows); break;
        case scan::home: selected_ = 0, move(1); break;
        case scan::end: selected_ = lines_.size(), move(-1); break;
        default: break;
      }
      return true;
    }
    jump_to_letter(static_cast<char>(key.ch));
    return true;
  }

  // The next program (going `step` lines at a time) from the one chosen; stays put at the ends.
  void move(int step) {
    const int count = static_cast<int>(lines_.size());
    int at = static_cast<int>(selected_);
    const int direction = step < 0 ? -1 : 1;
    for (int moved = 0; moved < std::abs(step) || (at >= 0 && at < count && !lines_[static_cast<std::size_t>(at)].program);) {
      const int next = at + direction;
      if (next < 0 || next >= count) break;
      at = next;
      if (lines_[static_cast<std::size_t>(at)].program) ++moved;
    }
    if (at >= 0 && at < count && lines_[static_cast<std::size_t>(at)].program) selected_ = static_cast<std::size_t>(at);
  }

  // The next program after the chosen one whose name starts with `letter`.
  void jump_to_letter(char letter) {
    for (std::size_t i = 1; i <= lines_.size(); ++i) {
      const std::size_t at = (selected_ + i) % lines_.size();
      const ProgramInfo* p = lines_[at].program;
      if (p && !p->name.empty() && std::tolower(static_cast<unsigned char>(p->name[0])) ==
                                        std::tolower(static_cast<unsigned char>(letter))) {
        selected_ = at;
        return;
      }
    }
  }

  void start(const ProgramInfo& program) {
    Config run_config = config_;
    if (!run_config.module && program.module) apply_option(run_config, "module", module_name(*program.module));
    session_.restore();
    // What the program says on its error output (why it refused to run, say)
    // would be lost under the menu: keep it, and show its last line.
    std::FILE* errors = std::tmpfile();
    const int saved_stderr = dup(STDERR_FILENO);
    if (errors) dup2(fileno(errors), STDERR_FILENO);
    const int code = run_program(bin_dir_ / program.name, run_config, {}, false);
    if (errors) {
      dup2(saved_stderr, STDERR_FILENO);
      said_ = last_line(fileno(errors));
      std::fclose(errors);
    }
    close(saved_stderr);
    result_ = how_it_ended(program.name, code);
    session_.resume();
    renderer_.invalidate();
  }

  void text(int x, int y, std::uint8_t attribute, std::string_view s, int width = TextScreen::max_columns) {
    for (int i = 0; i < width && x + i < screen_.columns(); ++i)
      screen_.put(x + i, y, i < static_cast<int>(s.size()) ? static_cast<std::uint8_t>(s[static_cast<std::size_t>(i)]) : ' ',
                  attribute);
  }

  void draw() {
    screen_.text_attribute = normal;
    screen_.clear();
    screen_.set_cursor_shape(0x20, screen_.cursor_end());  // no cursor
    text(0, 0, title, " The trainer kit: choose a program");
    if (lines_.empty()) text(2, list_top, normal, "No program of the kit is built next to kit.");
    // Keep the chosen line in the window, with its heading when it fits.
    if (selected_ < top_ + 1) top_ = selected_ > 0 ? selected_ - 1 : 0;
    if (selected_ >= top_ + list_rows) top_ = selected_ - list_rows + 1;
    for (int row = 0; row < list_rows && top_ + row < lines_.size(); ++row) {
      const CatalogueLine& line = lines_[top_ + static_cast<std::size_t>(row)];
      const int y = list_top + row;
      if (!line.program) {
        text(1, y, heading, line.family, 78);
        continue;
      }
      const ProgramInfo& p = *line.program;
      const bool is_chosen = top_ + static_cast<std::size_t>(row) == selected_;
      const std::uint8_t a = is_chosen ? chosen : normal;
      std::string module = p.module ? std::string(module_name(*p.module)) : "no board";
      if (p.graphics) module += ", window";
      char buffer[160];
      std::snprintf(buffer, sizeof buffer, " %-12.*s %-15s %.*s", static_cast<int>(p.name.size()), p.name.data(),
                    module.c_str(), static_cast<int>(p.summary.size()), p.summary.data());
      text(2, y, a, buffer, 77);
    }
    text(1, 22, note, result_, 78);
    text(1, 23, note, said_, 78);
    text(0, 24, help, " \x18\x19 choose   Enter run   a letter: the next program with it   Esc or q leave");
    session_.write(renderer_.frame(screen_));
  }

  std::filesystem::path bin_dir_;
  Config config_;
  TerminalSession session_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  TextScreen screen_;
  std::vector<CatalogueLine> lines_;
  std::size_t selected_ = 0, top_ = 0;
  std::string result_, said_;
};

}  // namespace

int run_terminal_chooser(const std::filesystem::path& bin_dir, const Config& config) {
  try {
    Chooser chooser(bin_dir, config);
    return chooser.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    return 2;
  }
}

}  // namespace kitpc
