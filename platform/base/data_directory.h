// The kit's directories: the user's own kit data directory, and the kit's
// installed folders, found from the running executable.
#pragma once

#include <filesystem>

namespace kitpc {

// The user's own kit data directory, where the demo machines keep their
// disks and executables between runs: $XDG_DATA_HOME/kit, or
// ~/.local/share/kit where XDG_DATA_HOME is not set. It is made (with its
// parents) when it is not there yet, open to its user alone (mode 0700);
// throws EnvironmentError when it cannot be had.
std::filesystem::path kit_data_directory();
// Where the kit's pictures of the screen go: kit/ in the user's pictures
// folder (XDG_PICTURES_DIR), made when it is not there yet, or the kit data
// directory where the user has no pictures folder. Throws EnvironmentError.
std::filesystem::path kit_pictures_directory();

// The kit's own folders under the prefix it is installed in, so that a kit
// put or copied anywhere works with nothing left behind in its build tree:
//   PREFIX/bin/kit      the launcher
//   PREFIX/lib/kit/     the programs, the window module and, in demo/, the
//                       host commands of the demo machines
//   PREFIX/share/kit/   the demo machines' data
// The prefix is two folders above a file in lib/kit/ and one above any
// other (bin/, lib/, and in a build tree tests/, bench/ and tools/), the
// file being the shared object this code is in (lib/libkitpc.so for every
// program, a student's exercise built anywhere included) or else the
// executable. Each throws EnvironmentError when neither can be found.
std::filesystem::path kit_prefix();
std::filesystem::path kit_programs_directory();
std::filesystem::path kit_share_directory();

}  // namespace kitpc
