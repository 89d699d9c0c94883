// The two ways a run of the virtual PC fails before its program can go on.
// Both end the run with one line for the user and exit code 2; they differ
// in whose the fault is, so that a message can say what to change.
#pragma once

#include <stdexcept>

namespace kitpc {

// The user's bad input: an option, a file name, a script line.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The environment failed: a log that cannot be written, a terminal that
// cannot be set up, a window that cannot open.
struct EnvironmentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace kitpc
