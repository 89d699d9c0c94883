/*
 * Picks the table row a run is shown on. A display asked for by name is looked up and must pass
 * its own check, while the automatic choice walks the table in order and takes the first available
 * row. The automatic path also builds the line that tells the user of a fallback or of a run that
 * ends at once.
 */
#include "run/displays.h"

#include <cstdio>

#include "base/errors.h"
#include "display/desktop.h"

namespace kitpc {

const DisplayRow& display_row(DisplayKind kind) {
  for (const DisplayRow& row : display_table())
    if (row.kind == kind) return row;
  throw UsageError("no display to run on");
}

const DisplayRow& choose_display(DisplayKind asked, bool interactive, bool scripted, std::string* note) {
  if (asked != DisplayKind::automatic) {
    const DisplayRow& row = display_row(asked);
    if (row.require) row.require();
    return row;
  }
  const DisplayRow* chosen = nullptr;
  const DisplayRow* last_considered = nullptr;
  std::string passed_over;  // the window's reason, said once the choice is known
  for (const DisplayRow& row : display_table()) {
    // Skipped before last_considered is set, so the fallback is an interactive row too.
    if (interactive && !row.interactive) continue;
    last_considered = &row;
    const DisplayAvailability availability = row.available();
    if (availability.available) {
      chosen = &row;
      break;
    }
    // Only the first reason is kept; a row that gives none is passed over silently.
    if (passed_over.empty() && !availability.why_not.empty())
      passed_over = "no " + std::string(row.name) + " (" + availability.why_not + ")";
  }
  if (!chosen) chosen = last_considered;
  const bool ends_at_once = chosen->virtual_clock && !scripted;
  const std::string running = ends_at_once ? std::string(chosen->running) + " with no script, so " + program_name() +
                                                 " ends at once (--script FILE plays one)"
                                           : std::string(chosen->running);
  std::string line;
  if (!passed_over.empty()) line = "kit: " + passed_over + ": running " + running + "\n";
  else if (ends_at_once)
    line =
        "kit: no " + std::string(have_desktop() ? "window" : "desktop") + " and no terminal: running " + running + "\n";
  // Written even when the line is empty, which clears an older note.
  if (note) *note = line;
  else std::fputs(line.c_str(), stderr);
  return *chosen;
}

}  // namespace kitpc
