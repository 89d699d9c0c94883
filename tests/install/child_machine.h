// Runs a piece of the installer in a forked child process, on a headless
// virtual PC of its own made from `kit`'s options, with a script of keys
// and disk swaps; what the child's machine wrote (screen, attributes, log
// and the script's snaps) comes back as run_kit gives it for a whole run.
// The installer's parts keep global state, so each run starts fresh.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/kit_run.h"

namespace installtest {

using Options = std::vector<std::pair<std::string, std::string>>;

// `body` gives the child's exit code. A script file name in a `snap` event
// may use "@/" for the run's own directory: "100ms snap @/question".
kittest::Run run_in_child(const Options& options, const std::string& script, const std::function<int()>& body);

// The lines of a snap taken by the script ("@/NAME"), as text_at reads them.
kittest::Run snap(const kittest::Run& run, const std::string& name);

}  // namespace installtest
