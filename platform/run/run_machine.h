// The one place that turns a run's options into its machine: the display
// chosen from the table of displays, the clock it needs, the board from the
// table of boards, and the machine built on them.
#pragma once

#include <memory>

#include "machine/config.h"
#include "machine/machine.h"

namespace kitpc {

// Throws UsageError for options that cannot go together and
// EnvironmentError for a host that cannot give what they ask; a window
// asked for that cannot open is refused before the board is touched.
std::unique_ptr<Machine> build_machine(Config config);

}  // namespace kitpc
