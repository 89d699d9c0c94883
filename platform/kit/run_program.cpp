#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogue/catalogue.h"
#include "kit/kit_commands.h"

namespace kitpc {

int run_program(const std::filesystem::path& program, const Config& config, const std::vector<std::string>& args,
                bool replace) {
  std::vector<std::string> arg_strings;
  arg_strings.push_back(program.filename().string());
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string options = encode_options(config);

  auto start = [&] {
    setenv(options_variable, options.c_str(), 1);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "kit: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(2);
  };
  if (replace) start();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "kit: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 2;
  }
  if (child == 0) start();
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

std::string how_it_ended(std::string_view name, int code) {
  std::string out(name);
  if (code == 124) return out + " was stopped";
  if (code > 128 && code < 128 + NSIG) {
    const char* what = strsignal(code - 128);
    return out + " was ended by signal " + std::to_string(code - 128) + (what ? std::string(" (") + what + ")" : "");
  }
  return out + " ended with exit code " + std::to_string(code);
}

int list_programs(const std::filesystem::path& bin_dir) {
  bool first = true;
  for (const CatalogueLine& line : built_programs(bin_dir)) {
    if (!line.program) {
      std::printf("%s%.*s:\n", first ? "" : "\n", static_cast<int>(line.family.size()), line.family.data());
      first = false;
      continue;
    }
    const ProgramInfo& p = *line.program;
    const std::string module = p.module ? std::string(module_name(*p.module)) : "no board";
    std::printf("  %-12.*s %-8s %.*s\n", static_cast<int>(p.name.size()), p.name.data(), module.c_str(),
                static_cast<int>(p.summary.size()), p.summary.data());
  }
  return 0;
}

}  // namespace kitpc
