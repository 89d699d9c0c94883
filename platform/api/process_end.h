// How the process tells its machine that it ends: a Linux process at its
// exit and by its fatal signals (process_end_linux.cpp), a page's program at
// its exit (process_end_browser.cpp).
#pragma once

namespace kitpc {

// `ended` runs at the process's exit with its exit status, `killed` as the
// handler of each fatal signal the host has.
void hook_process_end(void (*ended)(int status), void (*killed)(int signal_number));
// The signal's name for a message: "Segmentation fault".
const char* signal_description(int signal_number);

}  // namespace kitpc
