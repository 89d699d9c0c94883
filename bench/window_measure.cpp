/*
 * Forks a child that turns into the measured process, then takes its CPU from the parent as the
 * difference of two readings around a sleep. The caller's hook runs before the first reading, so
 * keys sent from it can bring the program into the state to be measured. Those keys travel over a
 * separate X connection, to a window found by its title.
 */
#include "window_measure.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

// Last: Xlib's macros would spoil the headers above.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace windowbench {

namespace {

// The first window named `title` under `w`, searched depth first.
Window find_window(Display* x, Window w, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(x, w, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match) return w;
  }
  Window root_back, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  XQueryTree(x, w, &root_back, &parent, &children, &count);
  // A found window ends the loop; 0 stands for no match, so the search goes on to the next
  // sibling.
  for (unsigned i = 0; i < count && !found; ++i) found = find_window(x, children[i], title);
  if (children) XFree(children);
  return found;
}

}  // namespace

bool send_keys(const std::string& display, const std::string& title, const std::vector<std::string>& keysyms) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  const Window w = find_window(x, DefaultRootWindow(x), title);
  for (const std::string& keysym : keysyms) {
    if (!w) break;
    const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(keysym.c_str()));
    for (const bool down : {true, false}) {
      XEvent e{};
      e.xkey.type = down ? KeyPress : KeyRelease;
      e.xkey.display = x;
      e.xkey.window = w;
      e.xkey.root = DefaultRootWindow(x);
      e.xkey.keycode = code;
      e.xkey.same_screen = True;
      XSendEvent(x, w, True, down ? KeyPressMask : KeyReleaseMask, &e);
    }
    // Events wait in Xlib's buffer until flushed; without this the pause would pass before the key
    // went out.
    XFlush(x);
    usleep(200000);
  }
  XCloseDisplay(x);
  return w != 0;
}

// Two levels up from the running benchmark: build/bench/window_cpu gives build/bin/kit.
fs::path kit_executable() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "kit"; }

Usage measure(const fs::path& kit, const std::string& display, const std::vector<std::string>& args, int seconds,
              const std::function<void()>& started) {
  const pid_t child = fork();
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    // "kit: ... ended by signal 15" at the end of each case says nothing here.
    std::freopen("/dev/null", "w", stderr);
    kitbench::become_measured(kit, args, seconds);
  }
  usleep(1000000);
  if (started) started();
  const auto start = std::chrono::steady_clock::now();
  // Subtracted below, so start-up and the hook's work don't count.
  const double cpu_before = kitbench::cpu_seconds(child);
  usleep(useconds_t(seconds) * 1000000);
  Usage u;
  u.cpu = kitbench::cpu_seconds(child) - cpu_before;
  u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int status = 0;
  // With WNOHANG, 0 means the child still runs. This has to come before the kill, after which no
  // case would count as ok.
  u.ok = waitpid(child, &status, WNOHANG) == 0;
  // Not SIGTERM: a window ended by a signal stays up a few seconds to say so.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return u;
}

}  // namespace windowbench
