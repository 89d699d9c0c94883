#include "dos/host_command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "dos/beneath.h"

extern char** environ;

namespace kitpc {

namespace {
// The variable that carries the virtual PC's settings to a program.
constexpr std::string_view settings_variable = "KIT_PC_OPTIONS=";

// posix_spawn's file actions and attributes, released however the run ends.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};
}  // namespace

std::optional<int> run_host_command(const HostRun& run) {
  if (run.argv.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  // The read ends of the output pipes, and the write ends the child gets.
  std::array<HostFd, 2> from_child, to_parent;
  const std::array<const std::function<void(std::string_view)>*, 2> sinks = {&run.output, &run.error};
  SpawnActions spawn;
  posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
  for (std::size_t i = 0; i < 2; ++i) {
    const int target = static_cast<int>(i) + 1;
    if (!*sinks[i]) {
      posix_spawn_file_actions_addopen(&spawn.actions, target, "/dev/null", O_WRONLY, 0);
      continue;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    from_child[i] = HostFd(ends[0]);
    to_parent[i] = HostFd(ends[1]);
    posix_spawn_file_actions_adddup2(&spawn.actions, ends[1], target);
  }
  if (run.directory >= 0) posix_spawn_file_actions_addfchdir_np(&spawn.actions, run.directory);
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3);

  std::vector<char*> argv;
  for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, settings_variable.size()) != settings_variable) env.push_back(*e);
  env.push_back(nullptr);

  pid_t child = 0;
  if (const int error = ::posix_spawnp(&child, argv[0], &spawn.actions, nullptr, argv.data(), env.data())) {
    errno = error;
    return std::nullopt;
  }
  for (HostFd& end : to_parent) end = HostFd();

  // The child's end wakes the wait too, where the kernel gives it a descriptor.
  const HostFd child_fd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  int status = 0;
  bool ended = false;
  char buffer[4096];
  for (;;) {
    if (!ended) {
      const pid_t done = ::waitpid(child, &status, WNOHANG);
      if (done == child) ended = true;
      else if (done < 0 && errno != EINTR) break;
    }
    std::array<pollfd, 3> fds{};
    std::array<std::size_t, 3> stream{};
    nfds_t count = 0;
    for (std::size_t i = 0; i < 2; ++i)
      if (from_child[i]) {
        fds[count] = {from_child[i].get(), POLLIN, 0};
        stream[count++] = i;
      }
    // Once the child has ended, what it left in the pipes is read and the
    // run is over, even if a process it started still holds them open.
    if (ended && count == 0) break;
    const nfds_t pipes = count;
    if (!ended && child_fd) fds[count++] = {child_fd.get(), POLLIN, 0};
    const int ready = ::poll(fds.data(), count, ended ? 0 : 50);
    if (ready < 0 && errno != EINTR) break;
    for (nfds_t k = 0; k < pipes; ++k) {
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) (*sinks[stream[k]])(std::string_view(buffer, static_cast<std::size_t>(n)));
      else if (n == 0 || errno != EINTR) from_child[stream[k]] = HostFd();
    }
    if (ended && ready <= 0) break;
    if (run.waiting) run.waiting();
  }
  if (!ended) ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace kitpc
