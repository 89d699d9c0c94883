// Module ERROR: the recovery stack, the questions and the fatal report.
#include "error.h"

#include <array>
#include <cctype>
#include <string>

#include "getkey.h"
#include "screen.h"
#include "window/window.h"

// Carries failures out of nested calls as C++ exceptions, with `depth` telling which recovery
// point each Unwinding is for. Making a point raises `depth`; unwind() throws the top place, and
// handlers compare it with their own. question() turns a key into a return or an unwinding, and
// the functions after it supply texts and key sets. Once the abort flag is set, further questions
// unwind without asking, so an abort travels outward from point to point.
bool abort_flag = false;
bool restart_requested = false;
bool child_running = false;

namespace {
int depth = -1;

constexpr std::array<std::string_view, 5> fatal_prefixes = {
    "No Error: ", "Out of memory: ", "Internal Error: ", "Window error: ", "Too many subdirectories: "};

// Set while a fatal report is on the screen: a failure inside it ends the
// run without a second report.
bool reporting_fatal = false;

// Extended keys (128 and up) are refused before the cast, which could otherwise turn them into an
// unrelated character.
bool in_set(std::string_view keys, int key) { return key < 128 && keys.find(static_cast<char>(key)) != std::string_view::npos; }
}  // namespace

// Inserted text is not scanned again, so a file name that itself holds a `$` comes through
// unchanged.
std::string substituted(std::string_view message, char mark, std::string_view substitution) {
  std::string text;
  for (const char c : message) {
    if (c == mark) text += substitution;
    else text += c;
  }
  return text;
}

int recovery_depth() { return depth; }

RecoveryPoint::RecoveryPoint(const char* module, int line) : depth_(depth + 1) {
  // Checked before `depth` changes: with ten points `depth` is 9, the new place would be 10, and
  // the report leaves the stack as it was.
  if (depth_ >= recovery_stack_size) fatal_report(fatal_internal, module, line);
  depth = depth_;
}

RecoveryPoint::~RecoveryPoint() {
  // After pop() or an unwinding to this point `depth` is already lower; the test keeps it from
  // being lowered twice.
  if (depth == depth_) depth = depth_ - 1;
}

void RecoveryPoint::pop() {
  if (depth != depth_) FATAL(fatal_internal, module_errct);
  depth = depth_ - 1;
}

bool RecoveryPoint::reached(const Unwinding& unwinding) const { return unwinding.depth == depth_; }

void unwind() {
  if (depth < 0) FATAL(fatal_internal, module_errct);
  const int reached = depth;
  // Lowered before the throw, so a handler that unwinds again reaches the next point out: from 2,
  // place 2 is thrown and 1 remains.
  depth = reached - 1;
  throw Unwinding{reached};
}

void fatal_report(FatalKind kind, const char* module, int line) {
  abort_flag = true;
  if (reporting_fatal) throw FatalEnd{};
  struct Reporting {
    Reporting() { reporting_fatal = true; }
    ~Reporting() { reporting_fatal = false; }
  } const reporting;
  const int window_error = win_take_error();
  win_shutdown();
  win_init(win_small_save_area);
  std::string text = std::string(fatal_prefixes[static_cast<std::size_t>(kind)]) + module + ", Line #" +
                     std::to_string(line);
  if (window_error != 0) text += ", Winerror#" + std::to_string(window_error);
  text += " Press ESC.";
  {
    const BoxShown box(message_box(text));
    // Without this an ESC typed earlier would dismiss the report unread.
    flush_type_ahead();
    while (read_dos_key() != key_esc) {
    }
  }
  throw FatalEnd{};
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
      // Extended codes stay out of toupper, which is defined only for unsigned char values and
      // EOF.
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
