// The browser starts no processes. Of the host commands --exec may name it
// has one of its own, `unpack`, the demo distribution's UNPACK.COM, run in
// place here as the native kit runs it as a program of its own (both on
// dos/arc_unpack.h); and `whelp`, WHELP.COM, which has nothing
// to do in the demo and succeeds, as the native stand-in does. Any other
// command fails to start, as a command that is not there does: the
// installer then asks about it and counts the installation incomplete,
// where a program that seemed to run would be taken to have done its work.
#include <cerrno>

#include "dos/arc_unpack.h"
#include "dos/host_command.h"

namespace kitpc {

std::optional<int> run_host_command(const HostRun& run) {
  if (!run.argv.empty() && run.argv[0] == "unpack")
    return unpack_command({run.argv.begin() + 1, run.argv.end()}, [&](const std::string& line) {
      if (run.error) run.error(line + "\n");
    });
  if (!run.argv.empty() && run.argv[0] == "whelp") return 0;
  errno = ENOSYS;
  return std::nullopt;
}

}  // namespace kitpc
