// A headless run's input: timed events, one a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keyboard.h"

namespace kitpc {

struct ScriptEvent {
  enum class Kind { key, sw, status, mouse, click, button, swap, snap, stop };
  std::int64_t time_us = 0;
  Kind kind = Kind::stop;
  Key key;            // key
  int number = 0;     // sw: the switch; status: the byte, -1 for auto; mouse/click: x
  int y = 0;          // mouse/click
  bool down = false;  // sw, button
  std::string text;   // snap: the file; swap: the drive letter
  int line = 0;       // where it stands in the file
};

// Parses a whole script; throws UsageError naming the file and line.
std::vector<ScriptEvent> parse_script(std::string_view text, const std::string& name);
// A script file's text; a directory, an unreadable file or one longer than
// max_script_bytes is a UsageError.
constexpr std::size_t max_script_bytes = 1 << 20;
std::string read_script_file(const std::string& path);
std::vector<ScriptEvent> load_script(const std::string& path);

}  // namespace kitpc
