/*
 * Keeps one exit callback in a static and hands it the status through glibc's on_exit, which
 * passes the status where atexit does not, and gives eight signals the same handler.
 */
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "api/process_end.h"

namespace kitpc {

namespace {
void (*at_exit)(int status) = nullptr;
void call_at_exit(int status, void*) { at_exit(status); }
}  // namespace

void hook_process_end(void (*ended)(int status), void (*killed)(int signal_number)) {
  at_exit = ended;
  on_exit(call_at_exit, nullptr);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGFPE, SIGBUS}) std::signal(s, killed);
}

const char* signal_description(int signal_number) { return sigdescr_np(signal_number); }

}  // namespace kitpc
