// A page's program ends by returning from main, which the page turns into
// its exit (kit_web_exit), or by calling exit; it has no signals. The exit
// status is the runtime's, or, for a call of exit (which runs the handlers
// before the runtime learns the status), the one the call was given: the
// programs are linked with exit wrapped (--wrap=exit).
#include <emscripten.h>

#include <cstdlib>
#include <optional>

#include "api/process_end.h"

namespace {
void (*at_exit)(int status) = nullptr;
std::optional<int> exit_called_with;

// The JavaScript inside EM_JS is no C++ for the formatter to lay out.
// clang-format off
EM_JS(int, runtime_exit_status, (), { return EXITSTATUS; });
// The page learns of the end here: the runtime's own word of it comes only
// when nothing of the program is still asleep.
EM_JS(void, tell_page_ended, (int status), { if (Module.kitPage) Module.kitPage.ended(status); });
// clang-format on

void call_at_exit() {
  const int status = exit_called_with.value_or(runtime_exit_status());
  at_exit(status);
  tell_page_ended(status);
}
}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
  exit_called_with = status;
  __real_exit(status);
}

// The page runs main itself and ends the program with what main returned:
// the runtime's own start of main takes its first sleep for its return.
extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_exit(int status) { exit(status); }

namespace kitpc {

void hook_process_end(void (*ended)(int status), void (*)(int)) {
  at_exit = ended;
  std::atexit(call_at_exit);
}

const char* signal_description(int) { return "signal"; }

}  // namespace kitpc
