#include "machine/config.h"

#include <array>
#include <cctype>

#include "ports/board_choice.h"

namespace kitpc {

namespace {
constexpr std::array<std::string_view, 18> option_names = {
    "display", "board", "module",   "idle",     "script", "log",  "screen", "attrs",  "trace",
    "until",   "drive", "cd",       "readonly", "floppies", "video", "mode", "memory", "exec"};

int parse_int(std::string_view option, std::string_view text) {
  const std::optional<int> value = parse_integer(text);
  if (!value) throw UsageError("--" + std::string(option) + ": not a number: " + std::string(text));
  return *value;
}
}  // namespace

bool is_pc_option(std::string_view name) {
  for (auto n : option_names)
    if (n == name) return true;
  return false;
}

void apply_option(Config& c, std::string_view name, std::string_view value) {
  const std::string v(value);
  if (name == "display") {
    if (v == "window") c.display = DisplayKind::window;
    else if (v == "terminal") c.display = DisplayKind::terminal;
    else if (v == "headless") c.display = DisplayKind::headless;
    else throw UsageError("--display: expected window, terminal or headless, not " + v);
  } else if (name == "board") {
    if (!parse_board_choice(v))
      throw UsageError("--board: expected sim[:FILE], ppdev[:DEVICE] or ioport[:BASE], not " + v);
    c.board = v;
  } else if (name == "module") {
    c.module = module_from_name(v);
    if (!c.module) throw UsageError("--module: expected leds, stepper, dc, clock, gate or lift, not " + v);
  } else if (name == "idle") {
    if (v == "7F" || v == "7f") c.idle_low = 0x07;
    else if (v == "7E" || v == "7e") c.idle_low = 0x06;
    else throw UsageError("--idle: expected 7F or 7E, not " + v);
  } else if (name == "script") {
    c.script = v;
  } else if (name == "log") {
    c.log = v;
  } else if (name == "screen") {
    c.screen = v;
  } else if (name == "attrs") {
    c.attrs = v;
  } else if (name == "trace") {
    c.trace = v;
  } else if (name == "until") {
    try {
      c.until_us = parse_time(v);
    } catch (const UsageError& e) {
      throw UsageError(std::string("--until: ") + e.what());
    }
  } else if (name == "drive") {
    if (v.size() < 2 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0])))
      throw UsageError("--drive: expected L=DIR[,DIR...], not " + v);
    c.drives.push_back(v);
  } else if (name == "cd") {
    c.cd = v;
  } else if (name == "readonly") {
    if (v.size() != 1 || !std::isalpha(static_cast<unsigned char>(v[0])))
      throw UsageError("--readonly: expected a drive letter, not " + v);
    c.readonly += static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
  } else if (name == "floppies") {
    const int n = parse_int(name, v);
    if (n < 0 || n > 2) throw UsageError("--floppies: expected 0, 1 or 2, not " + v);
    c.floppies = n;
  } else if (name == "video") {
    if (v != "vga" && v != "ega" && v != "cga" && v != "mda")
      throw UsageError("--video: expected vga, ega, cga or mda, not " + v);
    c.video = v;
  } else if (name == "mode") {
    c.mode = parse_int(name, v);
  } else if (name == "memory") {
    const int kb = parse_int(name, v);
    if (kb <= 0 || kb > 640) throw UsageError("--memory: expected 1 to 640 KB, not " + v);
    c.memory_kb = kb;
  } else if (name == "exec") {
    if (v.find('=') == std::string::npos || v.front() == '=') throw UsageError("--exec: expected NAME=COMMAND, not " + v);
    c.exec.push_back(v);
  } else {
    throw UsageError("unknown option --" + std::string(name));
  }
  c.given.emplace_back(std::string(name), v);
}

// Options travel as name=value records separated by the ASCII unit separator,
// which no path or command a user gives is expected to hold.
std::string encode_options(const Config& config) {
  std::string out;
  for (const auto& [name, value] : config.given) {
    if (!out.empty()) out += '\x1f';
    out += name;
    out += '=';
    out += value;
  }
  return out;
}

Config decode_options(std::string_view encoded) {
  Config config;
  while (!encoded.empty()) {
    const std::size_t end = encoded.find('\x1f');
    const std::string_view record = encoded.substr(0, end);
    const std::size_t eq = record.find('=');
    if (eq == std::string_view::npos) throw UsageError("malformed " + std::string(options_variable));
    apply_option(config, record.substr(0, eq), record.substr(eq + 1));
    if (end == std::string_view::npos) break;
    encoded.remove_prefix(end + 1);
  }
  return config;
}

}  // namespace kitpc
