// Module ERROR, its upper half: the questions, and the fatal report's box.
#include "questions.h"

#include <cctype>
#include <string>

#include "getkey.h"
#include "screen.h"
#include "window/window.h"

namespace {

bool in_set(std::string_view keys, int key) {
  return key < 128 && keys.find(static_cast<char>(key)) != std::string_view::npos;
}

// The report in the message box, on a window layer started again with a
// small save area, so that it can be shown when the window layer itself
// failed ("Window error: SCREEN, Line #120, Winerror#2 Press ESC."). ESC
// closes it.
void show_fatal_report(const std::string& cause) {
  const int window_error = win_take_error();
  win_shutdown();
  win_init(win_small_save_area);
  std::string text = cause;
  if (window_error != 0) text += ", Winerror#" + std::to_string(window_error);
  text += " Press ESC.";
  const BoxShown box(message_box(text));
  flush_type_ahead();
  while (read_dos_key() != key_esc) {}
}

}  // namespace

void connect_questions() {
  set_fatal_reporter(show_fatal_report);
  set_ctrl_c_question(ask_abort_installation);
}

std::string substituted(std::string_view message, char mark, std::string_view substitution) {
  std::string text;
  for (const char c : message) {
    if (c == mark) text += substitution;
    else text += c;
  }
  return text;
}

int question(std::string_view message, std::string_view substitution, std::string_view unwind_keys,
             std::string_view continue_keys, std::string_view abort_keys) {
  if (abort_flag) unwind();
  int key = 0;
  {
    const BoxShown box(message_box(substituted(message, '$', substitution)));
    flush_type_ahead();
    do {
      key = get_key();
      if (key < 128) key = std::toupper(key);
    } while (!in_set(unwind_keys, key) && !in_set(continue_keys, key) && !in_set(abort_keys, key));
  }
  if (in_set(continue_keys, key)) return key;
  if (in_set(abort_keys, key)) abort_flag = true;
  unwind();
}

void ask_abort_installation() { question("Abort installation? (Y/N)", {}, {}, "N\x1b", "Y"); }

void ask_abort_or_restart() {
  if (question("A)bort or R)estart Installation? ESC to continue.", {}, {}, "R\x1b", "A") == 'R') {
    restart_requested = true;
    unwind();
  }
}

void ask_file_failure(std::string_view message, std::string_view file) { question(message, file, {}, "S", "A\x1b"); }

void report_disk_full() {
  question("Disk Full. Press ESC.", {}, "\x1b", {}, {});
  unwind();  // not reached: ESC, the only key, unwinds
}

void notify(std::string_view message, std::string_view substitution) {
  question(message, substitution, {}, "\x1b", {});
}

void ask_insert_disk(std::string_view message, char drive) {
  question(message, std::string_view(&drive, 1), "\x1b", "\r", {});
}
