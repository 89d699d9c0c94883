// The browser starts no processes: a DOS program mapped by --exec to a host
// command fails to start, as a command that is not there does.
#include <cerrno>

#include "dos/host_command.h"

namespace kitpc {

std::optional<int> run_host_command(const HostRun&) {
  errno = ENOSYS;
  return std::nullopt;
}

}  // namespace kitpc
