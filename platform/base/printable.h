// Outside text as a one-line message may repeat it.
#pragma once

#include <string>
#include <string_view>

namespace kitpc {

// `text` with control characters (C0, DEL, C1) and bytes that are not UTF-8
// written as \xNN, so that no input can work the user's terminal.
std::string printable(std::string_view text);

}  // namespace kitpc
