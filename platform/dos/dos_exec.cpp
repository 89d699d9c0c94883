/*
 * Carries out DOS's request to run a program: execute logs it, looks its file name up among the
 * configured programs and runs the host command found there, the words of the command tail
 * appended. The command's exit status is kept until take_return_code hands it over and clears it.
 * A command that cannot start comes back as a DOS error made from errno.
 */
#include "dos/dos_exec.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/printable.h"
#include "dos/host_command.h"

namespace kitpc {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Whether --exec's NAME is this program's file name: the whole name, or
// the name before the extension when NAME has none.
bool names_program(const std::string& name, const std::string& file) {
  if (name.find('.') != std::string::npos) return same_name(name, file);
  // SETUP matches SETUP.EXE and SETUP.COM alike.
  return same_name(name, std::string_view(file).substr(0, file.find('.')));
}

std::vector<std::string> tail_words(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < tail.size()) {
    const std::size_t start = tail.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    // The last word has no blank after it: find_first_of gives npos, which min turns into the
    // tail's size.
    const std::size_t end = std::min(tail.find_first_of(" \t", start), tail.size());
    words.emplace_back(tail.substr(start, end - start));
    at = end;
  }
  return words;
}

DosError exec_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return dos_file_not_found;
    case ENOMEM: return dos_insufficient_memory;
    default: return dos_access_denied;
  }
}

}  // namespace

std::uint16_t DosPrograms::take_return_code() {
  const std::uint16_t code = return_code_;
  return_code_ = 0;
  return code;
}

DosError DosPrograms::execute(const DosProgram& p) {
  const std::vector<std::string> words = tail_words(p.tail);
  std::string line = "exec " + p.dos_path;
  for (const std::string& w : words) line += " " + w;
  if (note) note(printable(line));

  // Cleared before the lookup, so that a program without a command, or one that fails to start,
  // leaves 0 and not an earlier program's code.
  return_code_ = 0;
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
  const std::string file = p.dos_path.substr(p.dos_path.rfind('\\') + 1);
  const auto program = std::find_if(programs_.begin(), programs_.end(),
                                    [&](const DosProgramSetup& s) { return names_program(s.name, file); });
  if (program == programs_.end()) return dos_ok;  // it starts and ends at once

  HostRun run;
  run.argv = program->command;
  for (const std::string& w : words) run.argv.push_back(p.host_argument(w));
  // run takes only the descriptor's number, so this object has to last until the command has run.
  const HostFd directory = p.directory();
  run.directory = directory.get();
  run.output = p.output;
  run.error = p.error;
  run.waiting = waiting;
  const std::optional<int> status = run_host_command(run);
  if (!status) {
    // Saved first, as fprintf may change errno.
    const int error = errno;
    std::fprintf(stderr, "kit: --exec %s: cannot run %s: %s\n", printable(program->name).c_str(),
                 printable(program->command.front()).c_str(), std::strerror(error));
    return exec_error(error);
  }
  // Only the low byte is kept: 256 becomes 0, and -1 becomes 255.
  return_code_ = static_cast<std::uint16_t>(*status & 0xFF);
  return dos_ok;
}

}  // namespace kitpc
