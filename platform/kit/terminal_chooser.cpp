#include <cstdio>
#include <iostream>
#include <string>

#include "kit/catalogue.h"
#include "kit/kit_commands.h"

namespace kitpc {

int run_terminal_chooser(const std::filesystem::path& bin_dir, const Config& config) {
  for (;;) {
    list_programs(bin_dir);
    std::printf("\nprogram to run (empty line to leave): ");
    std::fflush(stdout);
    std::string name;
    if (!std::getline(std::cin, name) || name.empty()) return 0;
    if (!find_program(name) || !std::filesystem::exists(bin_dir / name)) {
      std::printf("no program named %s\n\n", name.c_str());
      continue;
    }
    const int code = run_program(bin_dir / name, config, {}, false);
    std::printf("\n%s ended with exit code %d\n\n", name.c_str(), code);
  }
}

}  // namespace kitpc
