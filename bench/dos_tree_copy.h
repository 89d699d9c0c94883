// A directory tree copied through DOS as the installer copies a file: a
// directory search, open, reads of 31744 bytes, create, writes, the source's
// date and time set, close. Shared by the benchmarks that time DOS copying.
#pragma once

#include <string>

namespace bench {

constexpr unsigned dos_copy_piece = 31744;  // the installer's copy buffer

// Copies everything below DOS directory `from` into `to` (which exists).
// False, with one line on standard error, at the first DOS error.
bool dos_copy_tree(const std::string& from, const std::string& to);

}  // namespace bench
