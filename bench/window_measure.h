// The host CPU a run of kit costs in the window, measured from outside: kit
// starts on a given X display, has a second to start (and whatever the
// caller does then, such as sending keys), and its CPU over some seconds is
// taken from the kernel's figures of all its threads before it is ended.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace windowbench {

struct Usage {
  double wall = 0, cpu = 0;  // seconds measured, and of CPU in them
  bool ok = false;           // kit still ran at the end: a case that ended early measured nothing
};

// The kit of the build this benchmark belongs to.
std::filesystem::path kit_executable();

// The CPU time used so far by every thread of process `pid`, in seconds.
double cpu_seconds(pid_t pid);

// Runs kit with `args` on X display `display` (or, with no args, a process
// that only sleeps in clock_nanosleep), lets it start for a second, calls
// `started` (if any), then measures its CPU over `seconds` and ends it.
// Sends the keys named by `keysyms` (X key names: "m", "F11") to the window
// titled `title` on X display `display`, each pressed and let go, a fifth of
// a second apart. False when there is no such window.
bool send_keys(const std::string& display, const std::string& title, const std::vector<std::string>& keysyms);

Usage measure(const std::filesystem::path& kit, const std::string& display, const std::vector<std::string>& args,
              int seconds, const std::function<void()>& started = nullptr);

}  // namespace windowbench
