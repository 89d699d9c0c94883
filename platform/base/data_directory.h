// The user's own kit data directory, where the demo machines keep their
// disks and executables between runs: $XDG_DATA_HOME/kit, or
// ~/.local/share/kit where XDG_DATA_HOME is not set.
#pragma once

#include <filesystem>

namespace kitpc {

// The directory, made (with its parents) when it is not there yet; throws
// EnvironmentError when it cannot be had.
std::filesystem::path kit_data_directory();

}  // namespace kitpc
