// A page's program ends by returning from main, which the page's runtime
// turns into its exit, or by calling exit; it has no signals. The exit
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

EM_JS(int, runtime_exit_status, (), { return EXITSTATUS; });

void call_at_exit() { at_exit(exit_called_with.value_or(runtime_exit_status())); }
}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
  exit_called_with = status;
  __real_exit(status);
}

namespace kitpc {

void hook_process_end(void (*ended)(int status), void (*)(int)) {
  at_exit = ended;
  std::atexit(call_at_exit);
}

const char* signal_description(int) { return "signal"; }

}  // namespace kitpc
