// UNPACK.COM of the demo distribution, as a host command that the demo
// machine runs for it:
//
//   unpack /r ARCHIVE DIRECTORY   extracts the ARC archive into DIRECTORY,
//                                 made when it is not there
#include <cstdio>
#include <string>
#include <vector>

#include "dos/arc_unpack.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(
        "usage: unpack /r ARCHIVE DIRECTORY\n"
        "The demo's UNPACK.COM: extracts the ARC archive into DIRECTORY (made when\n"
        "it is not there), each file with its date and time.\n",
        stdout);
    return 0;
  }
  return kitpc::unpack_command(args, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}
