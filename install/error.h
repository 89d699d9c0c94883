// Module ERROR: how the installer meets failure. Routines never hand error
// codes back up; they ask the user a question in a message box, or unwind to
// the nearest recovery point, where the routine that set the point decides
// what the unwinding means (ask again, skip the file, close a box and pass
// it on, restart, end). A fatal report shows its cause, module and line and
// ends the program through the orderly end with code 2.
//
// A recovery point is an object: making one pushes it on the recovery stack
// (10 deep), and it leaves the stack when it is popped, when an unwinding
// reaches it or when it goes out of scope, so that nothing is left on the
// stack by any way out of a block. An unwinding is the exception Unwinding;
// the nearest recovery point is the innermost one, and the code that made it
// catches the unwinding with point.reached():
//
//   for (;;) {
//     RecoveryPoint point(module_screen, __LINE__);
//     try {
//       ...            // may unwind(), or ask a question that does
//       point.pop();
//       break;
//     } catch (const Unwinding& unwinding) {
//       if (!point.reached(unwinding)) throw;
//       ...            // what the unwinding means here; unwind() passes it on
//     }
//   }
//
// or, where only "did it get through" matters, attempt(module, line, body).
#pragma once

#include <string>
#include <string_view>

// The modules' names, as fatal reports show them.
inline constexpr const char* module_screen = "SCREEN";
inline constexpr const char* module_error = "ERROR";
inline constexpr const char* module_getkey = "GETKEY";
inline constexpr const char* module_fileio = "FILEIO";
inline constexpr const char* module_verdir = "VERDIR";
inline constexpr const char* module_copy = "COPY";
inline constexpr const char* module_errct = "ERRCT";
inline constexpr const char* module_symstr = "SYMSTR";
inline constexpr const char* module_install = "INSTALL";  // the main flow

// The kinds of fatal report; the number is the index of its prefix.
enum FatalKind : int {
  fatal_no_error = 0,                 // "No Error: "
  fatal_out_of_memory = 1,            // "Out of memory: "
  fatal_internal = 2,                 // "Internal Error: "
  fatal_window = 3,                   // "Window error: "
  fatal_too_many_subdirectories = 4,  // "Too many subdirectories: "
};

// Shows the fatal report of `kind` raised in `module` at `line` ("Window
// error: SCREEN, Line #120, Winerror#2 Press ESC."), waits for ESC, sets
// the abort flag and ends the run: it throws FatalEnd, which only the
// program's main catches, to do the orderly end and exit with code 2.
[[noreturn]] void fatal_report(FatalKind kind, const char* module, int line);
// The same, with the line it is written on.
#define FATAL(kind, module) fatal_report((kind), (module), __LINE__)

// What fatal_report throws. No recovery point catches it.
struct FatalEnd {};

// What unwind() throws: an unwinding that the innermost recovery point
// catches; `depth` is that point's place on the stack.
struct Unwinding {
  int depth;
};

// Recovery stack depth: -1 when empty, 0 to 9 with points on it.
inline constexpr int recovery_stack_size = 10;
int recovery_depth();

// A recovery point on the recovery stack. Pushing an 11th is the fatal
// "Internal Error" of `module` at `line`. Not copied or moved: it stands
// for one place on the stack.
class RecoveryPoint {
 public:
  RecoveryPoint(const char* module, int line);
  ~RecoveryPoint();
  RecoveryPoint(const RecoveryPoint&) = delete;
  RecoveryPoint& operator=(const RecoveryPoint&) = delete;

  // Takes the point off the stack, on the way out of the block that it
  // guarded; a second pop is the fatal "Internal Error" of ERRCT, as is
  // popping a point that is not on top.
  void pop();
  // Whether `unwinding` is the one that reached this point (else it is on
  // its way to an outer point and must be passed on with `throw;`).
  bool reached(const Unwinding& unwinding) const;

 private:
  int depth_;
};

// Unwinds to the nearest recovery point. With the stack empty this is the
// fatal "Internal Error" of ERRCT.
[[noreturn]] void unwind();

// Runs `body` under a recovery point: true when it came through, false when
// an unwinding reached the point.
template <typename Body>
bool attempt(const char* module, int line, Body&& body) {
  RecoveryPoint point(module, line);
  try {
    body();
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    return false;
  }
  point.pop();
  return true;
}

// Set when the user chose to abort (or a fatal report was shown); never
// cleared during a run. While it is set every question unwinds at once
// and the restart point passes unwindings on to the end point.
extern bool abort_flag;
// Set by R at "A)bort or R)estart Installation?": the unwinding goes on past
// every recovery point to the restart point in front of the source-drive
// question, which clears it.
extern bool restart_requested;
// Set while a program started by an EXECUTE step runs: a critical error
// then ends the child instead of unwinding the installer (module ERRCT).
extern bool child_running;

// The message with every `mark` in it replaced by `substitution`.
std::string substituted(std::string_view message, char mark, std::string_view substitution);

// A question in the message box: every `$` of `message` becomes
// `substitution`; keys are read (upper-cased) until one is in a set. A key
// of `unwind_keys` unwinds, one of `abort_keys` sets the abort flag and
// unwinds, one of `continue_keys` returns it. With the abort flag set it
// unwinds at once, showing nothing. The sets hold the keys' characters
// ("\x1b" is ESC, "\r" ENTER).
int question(std::string_view message, std::string_view substitution, std::string_view unwind_keys,
             std::string_view continue_keys, std::string_view abort_keys);

// The installer's questions, each with its keys.
// "Abort installation? (Y/N)": Y aborts, N and ESC return.
void ask_abort_installation();
// "A)bort or R)estart Installation? ESC to continue.": R restarts (unwinds
// with restart_requested set), A aborts, ESC returns.
void ask_abort_or_restart();
// "Could not write file $, , S)kip file, A)bort?" and its kin
// (file_question_*): S returns (skip the file), A and ESC abort.
void ask_file_failure(std::string_view message, std::string_view file);
inline constexpr std::string_view file_question_write = "Could not write file $, , S)kip file, A)bort?";
inline constexpr std::string_view file_question_read = "Could not read file $, , S)kip file, A)bort?";
inline constexpr std::string_view file_question_create = "Cannot Create $, S)kip file, A)bort?";
inline constexpr std::string_view file_question_execute = "Cannot Execute $, S)kip file, A)bort?";
inline constexpr std::string_view file_question_call = "Call Failed, , S)kip file, A)bort?";
// "Disk Full. Press ESC.": ESC unwinds.
[[noreturn]] void report_disk_full();
// A notice that waits for ESC and returns: "Wrong disk in drive $. Press
// ESC." (with the drive), " Invalid Drive. Press ESC ", " Path not Found.
// Press ESC ", " Invalid drive or path.  Press ESC.", a path symbol's error
// text + " Press ESC.".
void notify(std::string_view message, std::string_view substitution = {});
inline constexpr std::string_view notice_wrong_disk = "Wrong disk in drive $. Press ESC.";
inline constexpr std::string_view notice_invalid_drive = " Invalid Drive. Press ESC ";
inline constexpr std::string_view notice_path_not_found = " Path not Found. Press ESC ";
inline constexpr std::string_view notice_invalid_drive_or_path = " Invalid drive or path.  Press ESC.";
inline constexpr std::string_view notice_press_esc = " Press ESC.";  // after a path symbol's error text
// "Insert DESTINATION disk for drive $:, Press ENTER when ready." and the
// SOURCE one, for drive letter `drive`: ENTER returns, ESC unwinds.
void ask_insert_disk(std::string_view message, char drive);
inline constexpr std::string_view insert_destination_disk =
    "Insert DESTINATION disk for drive $:, Press ENTER when ready.";
inline constexpr std::string_view insert_source_disk = "Insert SOURCE disk for drive $:, Press ENTER when ready.";
