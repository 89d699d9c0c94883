// A page's program ends by returning from main, which the page turns into
// its exit (kit_web_exit), or by calling exit; it has no signals. The
// programs are linked with exit wrapped (--wrap=exit), so that every exit
// ends the runtime, which learns the status before it runs the handlers.
#include <emscripten.h>

#include <cstdlib>

#include "api/process_end.h"

namespace {
void (*at_exit)(int status) = nullptr;

// The JavaScript inside EM_JS is no C++ for the formatter to lay out.
// clang-format off
EM_JS(int, runtime_exit_status, (), { return EXITSTATUS; });
// The page learns of the end here, once the machine has finished (its last
// screen drawn, what it wrote closed).
EM_JS(void, tell_page_ended, (int status), { if (Module.kitPage) Module.kitPage.ended(status); });
// clang-format on

void call_at_exit() {
  const int status = runtime_exit_status();
  at_exit(status);
  tell_page_ended(status);
}
}  // namespace

// While main is asleep, or has slept once, the runtime is kept alive for
// it, and a plain exit would end the program without running the exit
// handlers or telling the page: the page would wait for its end for ever.
// The program is over, so the runtime goes with it.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  emscripten_force_exit(status);
  __builtin_unreachable();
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
