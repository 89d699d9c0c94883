// Module ERROR, its lower half: the recovery stack and the fatal report's
// way out of the run.
#include "recovery.h"

#include <array>
#include <string>

bool abort_flag = false;
bool restart_requested = false;
bool child_running = false;

namespace {
int depth = -1;

constexpr std::array<std::string_view, 5> fatal_prefixes = {
    "No Error: ", "Out of memory: ", "Internal Error: ", "Window error: ", "Too many subdirectories: "};

FatalReporter reporter = nullptr;
// Set while a fatal report is on the screen: a failure inside it ends the
// run without a second report.
bool reporting_fatal = false;
}  // namespace

int recovery_depth() { return depth; }

RecoveryPoint::RecoveryPoint(const char* module, int line) : depth_(depth + 1) {
  if (depth_ >= recovery_stack_size) fatal_report(fatal_internal, module, line);
  depth = depth_;
}

RecoveryPoint::~RecoveryPoint() {
  if (depth == depth_) depth = depth_ - 1;
}

void RecoveryPoint::pop() {
  if (depth != depth_) FATAL(fatal_internal, module_errct);
  depth = depth_ - 1;
}

bool RecoveryPoint::reached(const Unwinding& unwinding) const { return unwinding.depth == depth_; }

void unwind() {
  if (depth < 0) FATAL(fatal_internal, module_errct);
  const int reached = depth;
  depth = reached - 1;
  throw Unwinding{reached};
}

void set_fatal_reporter(FatalReporter shown_by) { reporter = shown_by; }

void fatal_report(FatalKind kind, const char* module, int line) {
  abort_flag = true;
  if (reporting_fatal || !reporter) throw FatalEnd{};
  struct Reporting {
    Reporting() { reporting_fatal = true; }
    ~Reporting() { reporting_fatal = false; }
  } const reporting;
  reporter(std::string(fatal_prefixes[static_cast<std::size_t>(kind)]) + module + ", Line #" + std::to_string(line));
  throw FatalEnd{};
}
