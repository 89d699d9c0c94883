// make_zq_exe: writes a stand-in IDE executable for the customiser (see
// zq_exe.h and --help).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "zq_exe.h"

// Turns the command line into Options, has write_executable lay out and write the file, and prints
// where the signature and the data segment landed; help ends with 0, a standard exception from
// parsing or writing with 2.
int main(int argc, char** argv) {
  try {
    zqexe::Options options;
    std::filesystem::path path;
    std::string help;
    if (!zqexe::parse_command_line(std::vector<std::string>(argv + 1, argv + argc), options, path, help)) {
      std::fputs(help.c_str(), stdout);
      return 0;
    }
    const zqexe::Layout layout = zqexe::write_executable(path, options);
    std::printf("%s: signature at %u, data segment at %u\n", path.c_str(), layout.signature_pos, layout.data_start);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_zq_exe: %s\n", e.what());
    return 2;
  }
}
