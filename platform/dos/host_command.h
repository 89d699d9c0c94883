// The host commands that DOS's program execution starts for --exec: the
// words of a command as the user gave it, and a run of one with its output
// handed back piece by piece. No shell sees the command or its arguments.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kitpc {

// The words of a --exec COMMAND: blanks and tabs separate them, and '...' or
// "..." keep what is between them as part of one word (the quotes are
// dropped); no other character means anything. Nothing for an unbalanced
// quote or a command without a word.
std::optional<std::vector<std::string>> command_words(std::string_view command);

struct HostRun {
  std::vector<std::string> argv;  // argv[0] is looked for on PATH, as a shell would
  int directory = -1;             // the child's working directory, an open descriptor
  // Where the child's standard output and error go, each piece as it comes;
  // none: nowhere. Its standard input is empty.
  std::function<void(std::string_view)> output, error;
  // Called about every 50 ms while the child runs.
  std::function<void()> waiting;
};

// Runs the command and waits for it to end. Gives its exit status (128 plus
// the signal's number when a signal ended it), or nothing with errno set when
// it could not be started. The child has the kit's environment without the
// virtual PC's settings, so that a kit program it starts is a run of its own.
std::optional<int> run_host_command(const HostRun& run);

}  // namespace kitpc
