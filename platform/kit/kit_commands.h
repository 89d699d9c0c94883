// The commands of `kit` beside running one program.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "machine/config.h"

namespace kitpc {

// Starts the program of `info` (its file `program`) with the virtual PC's
// options and what the program was written for; with `replace` the kit
// becomes the program, else it waits for it. Returns its exit code.
int run_program(const std::filesystem::path& program, const ProgramInfo& info, const Config& config,
                const std::vector<std::string>& args, bool replace);
// Checks every output of a run before anything is opened: each can be
// written, none is an input (the script, the board file, the program, an
// exercise's source) or another output. Throws UsageError.
void check_run_files(const Config& config, const std::filesystem::path& program,
                     const std::vector<std::string>& snap_files, const std::filesystem::path& source = {});
// Points config.script at an unchangeable copy of `text`, which the program
// then reads.
void hand_over_script(Config& config, const std::string& text);
// How a program ended, from run_program's code: an exit code, 124 for a run
// that was stopped, 130 for one interrupted, or 128 plus the signal that ended it.
std::string how_it_ended(std::string_view name, int code);
// `kit PROGRAM --reset-demo`: puts the program's demo machine back as on
// first start, asking first on a terminal unless `yes`. Returns the exit code.
int reset_demo(const ProgramInfo& program, bool yes);
// `kit disk new|list ...`: blank floppy images, and an image's files.
// Throws UsageError.
int run_disk_command(const std::vector<std::string>& args);
// `kit list`: the programs that are built, by family, then the user's
// exercises in `exercise_folder` (a line on standard error for each file
// there that is not one).
int list_programs(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder);
// `kit`: choose a program or one of the user's exercises, run it, come
// back; in a window where there is a desktop, else in the terminal.
int run_chooser(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder,
                const Config& config);
int run_terminal_chooser(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder,
                         const Config& config);
int run_window_chooser(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder,
                       const Config& config);
// `kit board`: the simulated board alone, to watch it and press its switches.
int run_board_view(const Config& config);
int run_terminal_board_view(const Config& config);
int run_window_board_view(const Config& config);

}  // namespace kitpc
