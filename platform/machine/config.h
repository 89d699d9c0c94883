// The virtual PC's settings for one run, as `kit` takes them from its options
// and hands them to the program it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/parse.h"
#include "ports/board_state.h"

namespace kitpc {

enum class DisplayKind { automatic, window, terminal, headless };

struct Config {
  DisplayKind display = DisplayKind::automatic;
  std::string board = "sim";
  std::optional<Module> module;
  std::optional<std::uint8_t> idle_low;
  std::string script, log, screen, attrs, trace;
  std::optional<std::int64_t> until_us;
  std::vector<std::string> drives;
  std::string cd;
  std::string readonly;
  std::optional<int> floppies;
  std::string video;
  std::optional<int> mode;
  std::optional<int> memory_kb;
  std::vector<std::string> exec;

  // The options as given, to hand on to the program.
  std::vector<std::pair<std::string, std::string>> given;
};

// Whether `name` (without the leading dashes) is an option of the virtual PC.
bool is_pc_option(std::string_view name);
// Takes one option and its value into `config`; throws UsageError.
void apply_option(Config& config, std::string_view name, std::string_view value);

// The environment variable that carries the options from `kit` to a program.
constexpr const char* options_variable = "KIT_PC_OPTIONS";
std::string encode_options(const Config& config);
Config decode_options(std::string_view encoded);

}  // namespace kitpc
