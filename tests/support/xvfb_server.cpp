#include "support/xvfb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kittest {

namespace {
constexpr const char* xvfb_path = "/usr/bin/Xvfb";
}

bool XvfbServer::installed() { return std::filesystem::exists(xvfb_path); }

XvfbServer::XvfbServer() {
  if (!installed()) return;
  // Servers started side by side by tests running at once must not race for
  // one display number: each process tries numbers of its own, from one its
  // process id picks, and the server says through a pipe once it is ready
  // on the one it was given (it ends without a word when that is taken).
  const int first = 100 + static_cast<int>(getpid() % 4000) * 8;
  for (int attempt = 0; attempt < 8 && display_.empty(); ++attempt) {
    const std::string display = ":" + std::to_string(first + attempt);
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // kept from the programs the test starts
    pid_ = fork();
    if (pid_ == 0) {
      // A test that dies (an X error ends it at once) takes its server
      // along: a server left behind would hold CTest's output open and hang
      // the run.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl(xvfb_path, "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    ssize_t got = -1;
    if (pid_ > 0)
      while ((got = read(fds[0], number, sizeof number - 1)) < 0 && errno == EINTR) {}
    // The server may write its number again later and dies when it cannot:
    // the pipe stays open as long as the server runs.
    ready_pipe_ = fds[0];
    if (got > 0) {
      number[std::strcspn(number, "\n")] = '\0';
      display_ = std::string(":") + number;
    } else if (pid_ > 0) {
      close(ready_pipe_);
      ready_pipe_ = -1;
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (ready_pipe_ >= 0) close(ready_pipe_);
}

}  // namespace kittest
