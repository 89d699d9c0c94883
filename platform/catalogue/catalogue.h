// Every program of the kit: its family, a line about it, the board module it
// is written for, and how it is worked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ports/board_state.h"

namespace kitpc {

struct ProgramInfo {
  std::string_view name;
  std::string_view family;
  std::string_view summary;
  std::optional<Module> module;  // none: the program does not use the board
  bool graphics = false;
  std::string_view help;  // what the exercise does and what works it
  // Runs in a console window (display/console_window.h) rather than on the
  // full PC screen.
  bool console_window = false;
  // The idle bits (status bits 0 to 2: 0x07 is 7F, 0x06 is 7E) that the
  // exercise's constants assume, used unless the user chooses; none: it
  // does not depend on them. The note says what the other setting does.
  std::optional<std::uint8_t> idle_low;
  std::string_view idle_note;
  // The machine a user who names no drive gets: makes the demo's disks or
  // files in the kit data directory where they are not there yet (never
  // overwriting) and answers the virtual PC's options for them, as
  // (option, value) pairs (("drive", "C=/home/..."), ...). Null: the
  // program needs no demo machine.
  // The demo machine is kept in the kit data directory's folder of the
  // program's name (demo_directory), which `kit PROGRAM --reset-demo` puts
  // back as on first start.
  std::vector<std::pair<std::string, std::string>> (*demo_options)() = nullptr;
  // Reads its own command line; the others take no arguments, and `kit`
  // refuses any given them.
  bool takes_arguments = false;
  // A student's own exercise: its source file, which `kit` builds before it
  // runs it. Empty for the kit's own programs.
  std::string_view source;
};

// The idle setting the program was written for, as --idle names it ("7E",
// "7F"), or "" when it does not depend on one.
std::string_view idle_setting(const ProgramInfo& program);

// Where the program's demo machine is kept.
std::filesystem::path demo_directory(const ProgramInfo& program);

std::span<const ProgramInfo> catalogue();
// Each folder's programs, from the catalogue source beside them.
std::span<const ProgramInfo> trainer_catalogue();
std::span<const ProgramInfo> panels_catalogue();
std::span<const ProgramInfo> lift_catalogue();
std::span<const ProgramInfo> install_catalogue();  // the compiler package's installer
std::span<const ProgramInfo> zqinst_catalogue();   // and its IDE customiser
const ProgramInfo* find_program(std::string_view name);

// The programs that are built in `bin_dir`, as lists and choosers show them:
// each family's heading (program null), then its programs.
struct CatalogueLine {
  std::string_view family;
  const ProgramInfo* program;
};
std::vector<CatalogueLine> built_programs(const std::filesystem::path& bin_dir);

}  // namespace kitpc
