// Files a program is still making (a copy written under a name of its own
// before it is renamed into place), which a run killed by a signal removes,
// so that nothing half made is left behind. Each is kept as its directory's
// descriptor and its host name in fixed slots, which a signal handler can
// walk without taking memory or locks.
#pragma once

#include <string>

#include "dos/beneath.h"

namespace kitpc::half_made_files {

// `key` (the file's full DOS path) is now the host file `host_name` in the
// directory `directory`. False when every slot is taken.
bool add(HostFd directory, const std::string& host_name, const std::string& key);
// The file of `key` is done with (renamed into place or removed).
void drop(const std::string& key);
// Removes every file still kept. Safe in a signal handler.
void remove_all_on_signal();

}  // namespace kitpc::half_made_files
