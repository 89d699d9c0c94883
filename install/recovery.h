// Module ERROR, its lower half: how the installer meets failure, with
// nothing of the screen. Routines never hand error codes back up; they ask
// the user a question (questions.h) or unwind to the nearest recovery point,
// where the routine that set the point decides what the unwinding means
// (ask again, skip the file, close a box and pass it on, restart, end). A
// fatal report shows its cause, module and line and ends the program
// through the orderly end with code 2.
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

// The fatal report of `kind` raised in `module` at `line`: sets the abort
// flag, has the reporter show its cause ("Window error: SCREEN, Line #120")
// and ends the run: it throws FatalEnd, which only the program's main
// catches, to do the orderly end and exit with code 2.
[[noreturn]] void fatal_report(FatalKind kind, const char* module, int line);
// What shows a fatal report's cause and waits for the user to see it (the
// questions' message box, which connect_questions() sets); none shows
// nothing.
using FatalReporter = void (*)(const std::string& cause);
void set_fatal_reporter(FatalReporter reporter);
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
