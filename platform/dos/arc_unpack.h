// UNPACK.COM of the compiler package, as the demo distribution's end steps
// run it: "/r ARCHIVE DIRECTORY" (the /r may be left out) extracts the ARC
// archive into DIRECTORY, made when it is not there, each member with its
// date and time. The native kit runs it as a host command of its own
// (lib/kit/demo/unpack); the browser, which starts no processes, in place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kitpc {

// The command's words after its name; `say` gets each line of its errors.
// Gives 0 when every member was written, 1 (and nothing of a damaged archive
// written) otherwise. A member whose name is not a plain file name is never
// written: the archive comes from a disk, not from the user.
int unpack_command(const std::vector<std::string>& args, const std::function<void(const std::string&)>& say);

}  // namespace kitpc
