#include "window_measure.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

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
    XFlush(x);
    usleep(200000);
  }
  XCloseDisplay(x);
  return w != 0;
}

fs::path kit_executable() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "kit"; }

double cpu_seconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns / 1e9;
  }
  return total;
}

Usage measure(const fs::path& kit, const std::string& display, const std::vector<std::string>& args, int seconds,
              const std::function<void()>& started) {
  const pid_t child = fork();
  if (child == 0) {
    if (args.empty()) {
      // Past the measurement, with time for the caller's own start: it is ended then.
      const timespec t{seconds + 3, 0};
      clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
      _exit(0);
    }
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<std::string> all = {"kit"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kit.c_str(), argv.data());
    _exit(127);
  }
  usleep(1000000);
  if (started) started();
  const auto start = std::chrono::steady_clock::now();
  const double cpu_before = cpu_seconds(child);
  usleep(useconds_t(seconds) * 1000000);
  Usage u;
  u.cpu = cpu_seconds(child) - cpu_before;
  u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int status = 0;
  u.ok = waitpid(child, &status, WNOHANG) == 0;
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
  return u;
}

}  // namespace windowbench
