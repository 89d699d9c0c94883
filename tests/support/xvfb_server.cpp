#include "support/xvfb_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace kittest {

namespace {
constexpr const char* xvfb_path = "/usr/bin/Xvfb";
}

bool XvfbServer::installed() { return std::filesystem::exists(xvfb_path); }

XvfbServer::XvfbServer() {
  if (!installed()) return;
  // Xvfb picks a free display number and tells it through a pipe.
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies (an X error ends it at once) takes its server along:
    // a server left behind would hold CTest's output open and hang the run.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execl(xvfb_path, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char number[16] = {};
  const ssize_t got = pid_ > 0 ? read(fds[0], number, sizeof number - 1) : -1;
  close(fds[0]);
  if (got <= 0) return;
  number[std::strcspn(number, "\n")] = '\0';
  display_ = std::string(":") + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace kittest
