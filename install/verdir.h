// Module VERDIR: whether a file rule matches a name, whether a condition
// holds, and the checks that recognise disks and accept directories.
#pragma once

#include <string_view>

#include "description.h"

// The plan entry whose rules the installation run is matching (what the
// floppy-disk and fixed-disk conditions look at), or none.
extern const PlanEntry* current_plan_entry;
// What the run's programs and routines did so far, as the installation run
// keeps it: whether its last program ran and ended with code 0, and whether
// none of them failed (a failure the user skipped included).
extern bool last_program_succeeded;
extern bool run_complete;

// Whether `pattern` (a 12-character padded DOS name with `?` for any
// character, or "BEFORE" or "AFTER") matches `name`, a padded name or one
// of the two pseudo-names: equal character by character, ending together.
bool rule_matches(const char* pattern, std::string_view name);

// Whether the condition holds; a null one does. An unknown kind is a fatal
// internal error.
bool condition_holds(const Condition* condition);

// Whether the check passes: a null one, or one whose condition does not
// hold, passes without testing; any unwinding inside the test means it
// fails.
bool check_passes(const Check* check);

// Makes every directory on the path's way to its last component, one at a
// time from the root; one that cannot be made (mostly: it is there) is
// passed over. A directory is tried once until forget_known_directories.
void make_directories(std::string_view path);
// What make_directories knows of the disks is dropped: a disk may have
// been changed (the user was waiting on a key, a program ran).
void forget_known_directories();
