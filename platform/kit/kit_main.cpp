// kit: the trainer kit's launcher. It decides where the virtual PC's screen,
// keyboard and board are for a run, and starts the program on it.
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "display/headless/script.h"
#include "catalogue/catalogue.h"
#include "kit/kit_commands.h"
#include "machine/config.h"

namespace fs = std::filesystem;
using namespace kitpc;

namespace {

constexpr const char* usage_text =
    "usage: kit                               the chooser: pick a program, run it, come back\n"
    "       kit list                          every program of the kit, a line about each\n"
    "       kit board                         the trainer board alone, to watch and press\n"
    "       kit disk new|list FILE ...        blank floppy images for --drive, an image's files\n"
    "       kit [OPTIONS] PROGRAM [ARGS...]   run one program with its own ARGS\n"
    "       kit PROGRAM --help                what the program does and how it is worked\n"
    "\n"
    "options of the virtual PC:\n"
    "  --display window|terminal|headless    where the screen and keyboard are\n"
    "  --board sim[:FILE]|ppdev[:DEVICE]|ioport[:BASE]\n"
    "                                        the board (default: the simulated one)\n"
    "  --module leds|stepper|dc|clock|gate|lift\n"
    "                                        the simulated board's module\n"
    "  --idle 7F|7E                          status bits 0 to 2 of the idle port\n"
    "  --script FILE                         timed input events (headless runs only)\n"
    "  --log FILE                            the run's events\n"
    "  --screen FILE, --attrs FILE           the screen and its attributes at the end\n"
    "  --trace FILE                          a VCD of the port lines over the run\n"
    "  --until TIME                          end the run at this time (headless: 3600s;\n"
    "                                        at most 1000000000s)\n"
    "  --drive L=DISK[,DISK...]  --cd L:[\\DIR]  --readonly L  --floppies 0|1|2\n"
    "  --video vga|ega|cga|mda  --mode N  --machine pc|compaq  --memory KB\n"
    "  --exec NAME=COMMAND                   the host command run for DOS program NAME\n"
    "                                        (its words split at blanks, quotes group)\n"
    "  --capacity L=KB                       the size of drive L's disks (A:, B: 1440)\n"
    "  --bad L:\\PATH                         the file's first read is a bad sector\n"
    "\n"
    "In the terminal, F12 (the kit key) opens the kit's menu on the bottom row:\n"
    "swap or eject the disk of each floppy drive, or end the run.\n"
    "\n"
    "kit exits with the program's exit code, 124 when the script or --until ended\n"
    "the run, 130 when Ctrl-C pressed three times within a second (or the kit\n"
    "menu) ended it, 2 for a bad option or file or an output that could not be\n"
    "written.\n";

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "kit: %s\n", message.c_str());
  std::exit(2);
}

void print_program_help(const ProgramInfo& info) {
  std::printf("%s: %s\n\n%s\n", std::string(info.name).c_str(), std::string(info.summary).c_str(),
              std::string(info.help).c_str());
  if (info.module)
    std::printf("\nBoard module: %s (kit --module changes it)\n", std::string(module_name(*info.module)).c_str());
  if (info.idle_low)
    std::printf("Idle bits: %s, as the exercise was written (kit --idle changes them);\n%s\n",
                std::string(idle_setting(info)).c_str(), std::string(info.idle_note).c_str());
}

bool is_help(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

}  // namespace

int main(int argc, char** argv) {
  const fs::path bin_dir = fs::read_symlink("/proc/self/exe").parent_path();
  Config config;
  int at = 1;
  std::vector<std::string> snap_files;
  std::string script_text;
  try {
    while (at < argc && (std::strncmp(argv[at], "--", 2) == 0 || is_help(argv[at]))) {
      if (is_help(argv[at])) {
        std::fputs(usage_text, stdout);
        return 0;
      }
      std::string_view arg = argv[at] + 2;
      std::string name(arg), value;
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = std::string(arg.substr(0, eq));
        value = std::string(arg.substr(eq + 1));
      } else {
        if (!is_pc_option(name))
          throw UsageError("unknown option --" + printable(name) + " (kit --help lists them)");
        if (at + 1 >= argc) throw UsageError("--" + name + " needs a value");
        value = argv[++at];
      }
      if (!is_pc_option(name)) throw UsageError("unknown option --" + printable(name) + " (kit --help lists them)");
      apply_option(config, name, value);
      ++at;
    }
    // The script is read once and checked here; the program gets what was checked.
    if (!config.script.empty()) {
      script_text = read_script_file(config.script);
      for (const ScriptEvent& e : parse_script(script_text, config.script))
        if (e.kind == ScriptEvent::Kind::snap) snap_files.push_back(e.text);
    }
  } catch (const std::exception& e) {
    fail(e.what());
  }

  const std::string command = at < argc ? argv[at] : "";
  // A script plays on the virtual clock of a headless run, never unseen elsewhere.
  if (!config.script.empty() && (command.empty() || command == "board" || command == "list" ||
                                 (config.display != DisplayKind::headless && config.display != DisplayKind::automatic)))
    fail("--script plays only in headless runs of one program (--display headless PROGRAM)");
  if (command == "list") {
    if (at + 1 < argc) fail("kit list takes no arguments, not " + printable(argv[at + 1]));
    return list_programs(bin_dir);
  }
  if (command == "disk") {
    try {
      return run_disk_command(std::vector<std::string>(argv + at + 1, argv + argc));
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  if (command == "board") {
    if (config.display == DisplayKind::headless) fail("the board view needs the window or a terminal, not headless");
    try {
      return run_board_view(config);
    } catch (const std::exception& e) {
      fail(e.what());  // a window that cannot open, a board it cannot show
    }
  }
  fs::path program;
  if (!command.empty()) {
    const ProgramInfo* info = find_program(command);
    program = bin_dir / command;
    if (!info || !fs::exists(program)) fail("no program named " + printable(command) + " (kit list shows them)");
    if (at + 1 < argc && is_help(argv[at + 1])) {
      print_program_help(*info);
      return 0;
    }
  }
  // Every output is checked before the run opens, truncates or changes anything.
  try {
    check_run_files(config, program, snap_files);
    if (!config.script.empty()) hand_over_script(config, script_text);
  } catch (const std::exception& e) {
    fail(e.what());
  }
  if (command.empty()) {
    try {
      return run_chooser(bin_dir, config);
    } catch (const std::exception& e) {
      fail(e.what());  // a window that cannot open
    }
  }
  return run_program(program, config, std::vector<std::string>(argv + at + 1, argv + argc), /*replace=*/true);
}
