// The displays a run can be shown on, one row each: what it is called, what
// it needs, whether it can be had here and how it is made. The program's
// machine and kit's chooser and board view choose from this one table.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "machine/config.h"
#include "machine/machine.h"

namespace kitpc {

// Whether a display can be had here. When it cannot, `why_not` says why in
// a few words, or is empty when there is nothing worth saying (no desktop at
// all is the usual case, not a fault).
struct DisplayAvailability {
  bool available = false;
  std::string why_not;
};

struct DisplayRow {
  DisplayKind kind;
  std::string_view name;     // as --display names it
  std::string_view running;  // how a run on it is said: "in the terminal"
  // What it needs: the virtual clock (a run without a person at it), or
  // the virtual clock only when a script plays (a display that plays it as
  // headless does, drawing as it goes); and whether a person sees it and
  // works it (kit's chooser and board view).
  bool virtual_clock;
  bool virtual_clock_for_script;
  bool interactive;
  // For the automatic choice: whether it can be had here.
  DisplayAvailability (*available)();
  // Asked for by name: refuses, with one line saying why, when it cannot be
  // had, before anything of the run is opened. Null: nothing to look at first.
  void (*require)();
  // Made for `machine`, which is built for it; throws UsageError or
  // EnvironmentError.
  std::unique_ptr<Display> (*make)(Machine& machine);
};

// In the order of the automatic choice: the first that can be had is taken.
// The rows are the host's (host_display_rows.cpp), or the browser's
// (web_display_rows.cpp) in the web build.
std::span<const DisplayRow> display_table();
const DisplayRow& display_row(DisplayKind kind);

// The display a run asked for (checked with `require`), or, for `automatic`,
// the first row of the table that can be had here, among the interactive
// ones only when `interactive` (the last of those when none can, to say for
// itself why it cannot run). A window passed over for a reason says so on
// standard error in one line, with where the run goes instead; so does a
// run that lands on the virtual clock with no script (`scripted` false),
// since it then ends at once with nothing shown. With `note`, that line is
// handed back instead, for the caller to say once the run is sure to start
// (a refusal of its options is then the only line).
const DisplayRow& choose_display(DisplayKind asked, bool interactive, bool scripted, std::string* note = nullptr);

}  // namespace kitpc
