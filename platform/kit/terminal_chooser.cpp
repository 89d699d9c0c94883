// `kit` in a terminal: the chooser on the terminal's screen; the program
// chosen runs in this terminal, then the chooser comes back.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "display/terminal/terminal_session.h"
#include "kit/chooser.h"
#include "kit/exercises.h"
#include "kit/kit_commands.h"

namespace kitpc {

namespace {

std::int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int run_terminal_chooser(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder,
                         const Config& config) {
  try {
    const ExerciseFolder exercises = read_exercise_folder(exercise_folder);
    Chooser chooser(chooser_lines(bin_dir, exercises));
    TerminalSession session(TerminalSession::Screen::alternate);
    leave_on_signals();
    while (!leave_requested()) {
      // The whole terminal, as large as it is now.
      const auto [columns, rows] = session.size();
      TextPage page(std::max(columns, TerminalSession::min_columns), std::max(rows, TerminalSession::min_rows));
      chooser.draw(page);
      session.show_cells(page.columns, page.rows, page.cells);
      const std::int64_t now = now_us();
      session.wait_for_input(std::min<std::int64_t>(1000000, session.key_deadline_us() - now));
      for (const Key& key : session.read_keys(now_us())) {
        const Chooser::Action action = chooser.key(key);
        if (action == Chooser::Action::leave) return 0;
        if (action == Chooser::Action::run) {
          session.restore();
          chooser.run_chosen(bin_dir, config);
          session.resume();
          break;  // keys typed before the program started were not for the chooser
        }
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    return 2;
  }
}

}  // namespace kitpc
