// The virtual PC's settings for one run, as `kit` takes them from its options
// and hands them to the program it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/parse.h"
#include "base/printable.h"
#include "ports/board_state.h"

namespace kitpc {

// `web` is the browser build's page, which the automatic choice takes there.
enum class DisplayKind { automatic, window, terminal, headless, web };

// What the program was written for, from the kit's catalogue: `kit` hands it
// over with the options, so that the machine need not know the programs.
struct ProgramProfile {
  std::optional<Module> module;          // the board module it drives
  bool console_window = false;           // runs in a console window
  std::optional<std::uint8_t> idle_low;  // the idle bits its constants assume
};

// --drive L=DIR[,DIR...]: the set of disks of drive L; empty: no disk in it.
struct DriveOption {
  char letter = 'C';
  std::vector<std::string> disks;
};

// --capacity L=KB: the size of the disks in drive L.
struct CapacityOption {
  char letter = 'A';
  std::int64_t kb = 0;
};

// --exec NAME=COMMAND
struct ExecOption {
  std::string name, command;
};

struct Config {
  DisplayKind display = DisplayKind::automatic;
  std::string board = "sim";
  std::optional<Module> module;
  std::optional<std::uint8_t> idle_low;
  std::string script, log, screen, attrs, trace, record, movie;
  std::optional<std::int64_t> until_us;
  double script_speed = 1;  // on the real clock, how many times faster the script plays
  std::vector<DriveOption> drives;
  std::optional<char> cd_drive;  // --cd L:[\DIR]
  std::string cd_dir;            // from the root, without the leading backslash
  std::string readonly;          // drive letters, upper case, each once
  std::optional<int> floppies;
  std::string video;  // vga, ega, cga or mda; empty: vga
  std::optional<int> mode;
  std::string machine;  // pc or compaq; empty: pc
  std::optional<int> memory_kb;
  std::vector<ExecOption> exec;
  std::vector<CapacityOption> capacity;
  std::vector<std::string> bad;  // --bad L:\PATH
  ProgramProfile profile;
};

// Whether `name` (without the leading dashes) is an option of the virtual PC.
bool is_pc_option(std::string_view name);
// Every option of the virtual PC, without the leading dashes.
std::span<const std::string_view> pc_option_names();
// Takes one option and its value into `config`; throws UsageError. The
// launcher and both choosers change a run's settings through this alone.
void apply_option(Config& config, std::string_view name, std::string_view value);

// The environment variable that carries the settings from `kit` to a program.
constexpr const char* options_variable = "KIT_PC_OPTIONS";
// Each setting as a record NAME=LENGTH:VALUE, so that a value holds any byte.
std::string encode_options(const Config& config);
// Throws UsageError on a malformed record or a bad value.
Config decode_options(std::string_view encoded);

}  // namespace kitpc
