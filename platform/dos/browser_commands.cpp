// The browser starts no processes. Of the host commands --exec may name it
// has one of its own, `unpack`, the demo distribution's UNPACK.COM, which
// the native kit runs as a script on the host's arc: "unpack /r ARCHIVE
// DIRECTORY" extracts the ARC archive into DIRECTORY (made when it is not
// there), with the members' dates; and `whelp`, WHELP.COM, which has nothing
// to do in the demo and succeeds, as the native stand-in does. Any other
// command fails to start, as a command that is not there does: the
// installer then asks about it and counts the installation incomplete,
// where a program that seemed to run would be taken to have done its work.
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dos/arc_archive.h"
#include "dos/host_command.h"

namespace kitpc {

namespace {

int unpack(const HostRun& run) {
  namespace fs = std::filesystem;
  std::vector<std::string> args(run.argv.begin() + 1, run.argv.end());
  if (!args.empty() && args[0] == "/r") args.erase(args.begin());
  const auto say = [&](const std::string& line) {
    if (run.error) run.error(line + "\n");
  };
  if (args.size() != 2) {
    say("UNPACK: expected /r ARCHIVE DIRECTORY");
    return 1;
  }
  try {
    std::ifstream in(args[0], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + args[0]);
    const std::vector<std::uint8_t> archive((std::istreambuf_iterator<char>(in)), {});
    const std::vector<ArcMember> members = read_arc(archive);
    fs::create_directories(args[1]);
    for (const ArcMember& m : members) {
      if (m.name.empty() || m.name.find_first_of("/\\:") != std::string::npos || m.name == "." || m.name == "..")
        throw std::runtime_error("a member's name is not a file name: " + m.name);
      const fs::path path = fs::path(args[1]) / m.name;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(m.bytes.data()), static_cast<std::streamsize>(m.bytes.size()));
      if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
      out.close();
      std::tm when{};
      when.tm_year = (m.dos_date >> 9) + 80;
      when.tm_mon = (m.dos_date >> 5 & 15) - 1;
      when.tm_mday = m.dos_date & 31;
      when.tm_hour = m.dos_time >> 11;
      when.tm_min = m.dos_time >> 5 & 63;
      when.tm_sec = (m.dos_time & 31) * 2;
      when.tm_isdst = -1;
      const utimbuf times{std::mktime(&when), std::mktime(&when)};
      ::utime(path.c_str(), &times);
    }
    return 0;
  } catch (const std::exception& e) {
    say(std::string("UNPACK: ") + e.what());
    return 1;
  }
}

}  // namespace

std::optional<int> run_host_command(const HostRun& run) {
  if (!run.argv.empty() && run.argv[0] == "unpack") return unpack(run);
  if (!run.argv.empty() && run.argv[0] == "whelp") return 0;
  errno = ENOSYS;
  return std::nullopt;
}

}  // namespace kitpc
