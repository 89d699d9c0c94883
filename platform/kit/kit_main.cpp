// kit: the trainer kit's launcher. It decides where the virtual PC's screen,
// keyboard and board are for a run, and starts the program on it.
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/data_directory.h"
#include "display/headless/script.h"
#include "catalogue/catalogue.h"
#include "kit/chooser.h"
#include "kit/exercises.h"
#include "kit/kit_commands.h"
#include "kit/settings.h"
#include "machine/config.h"

namespace fs = std::filesystem;
using namespace kitpc;

namespace {

// The parser in main takes its option names from is_setting and not from this text, so a new or
// renamed option has to be entered here by hand.
constexpr const char* usage_text =
    "usage: kit [OPTIONS]                     the chooser: pick a program, run it, come back\n"
    "       kit list                          every program of the kit, a line about each\n"
    "       kit [OPTIONS] board               the trainer board alone, to watch and press\n"
    "       kit disk new|list FILE ...        blank floppy images for --drive, an image's files\n"
    "       kit [OPTIONS] PROGRAM [ARGS...]   run one program; ARGS are its own\n"
    "       kit PROGRAM --help                what the program does and how it is worked\n"
    "       kit new NAME [--from PROGRAM]     start an exercise of your own, NAME.cpp\n"
    "       kit [OPTIONS] NAME                build your exercise NAME when it changed, run it\n"
    "       kit [OPTIONS] run FILE.cpp        the same for an exercise's file anywhere\n"
    "       kit PROGRAM --reset-demo [--yes]  put a program's demo machine back as new\n"
    "       kit web [--build] [--port N]      the kit in a web browser (./kit web, in the kit's source tree)\n"
    "       kit --version                     the kit's version\n"
    "\n"
    "The kit's options come before the program's name; what follows the name is\n"
    "the program's own command line (-- ends the kit's options).\n"
    "\n"
    "options of the virtual PC:\n"
    "  --display window|terminal|headless    where the screen and keyboard are\n"
    "  --board sim[:FILE]|ppdev[:DEVICE]|ioport[:BASE]\n"
    "                                        the board (default: the simulated one)\n"
    "  --module leds|stepper|dc|clock|gate|lift\n"
    "                                        the simulated board's module\n"
    "  --idle 7F|7E                          status bits 0 to 2 of the idle port\n"
    "  --script FILE                         timed input events; in the terminal and the\n"
    "                                        window they play on the real clock\n"
    "  --script-speed N                      there, N times faster (default 1)\n"
    "  --log FILE                            the run's events\n"
    "  --screen FILE, --attrs FILE           the screen and its attributes at the end\n"
    "  --trace FILE                          a VCD of the port lines over the run\n"
    "  --record FILE                         what the user did, as a script that plays\n"
    "                                        the run again\n"
    "  --movie FILE.gif                      the screen and the board panel as an\n"
    "                                        animated GIF, a frame where they changed\n"
    "  --until TIME                          end the run at this time (headless: 3600s;\n"
    "                                        at most 1000000000s)\n"
    "  --drive L=DISK[,DISK...]  --cd L:[\\DIR]  --readonly L  --floppies 0|1|2\n"
    "  --video vga|ega|cga|mda  --mode N  --machine pc|compaq  --memory KB\n"
    "  --exec NAME=COMMAND                   the host command run for DOS program NAME\n"
    "                                        (its words split at blanks, quotes group)\n"
    "  --capacity L=KB                       the size of drive L's disks (A:, B: 1440)\n"
    "  --bad L:\\PATH                         the file's first read is a bad sector\n"
    "  --board-file user|login|FILE          the simulated board's file: one per user\n"
    "                                        (default), one per login, or this file\n"
    "  --exercises DIR                       the folder of your own exercises\n"
    "                                        (default ~/kit-exercises)\n"
    "  --show-settings                       the settings in force and where each is from\n"
    "  -h, --help                            this help\n"
    "  -V, --version                         the kit's version\n"
    "\n"
    "In the terminal, F12 (the kit key) opens the kit's menu on the bottom rows:\n"
    "insert any disk of a floppy drive's set, eject it, or end the run. In the\n"
    "window, F11 shows the board's lines over the last seconds in a logic analyser\n"
    "on the panel: Shift-F11 pauses it, Ctrl-F11 and Alt-F11 (or the wheel) zoom,\n"
    "a click puts mark A on a change of a line, a right click mark B. Ctrl-F5\n"
    "takes a picture of the screen and the panel, in the window and the terminal.\n"
    "\n"
    "Settings: /etc/kit/kit.conf (the lab's), then $XDG_CONFIG_HOME/kit/kit.conf\n"
    "(the user's, default ~/.config/kit/kit.conf), then the command line, each over\n"
    "the one before; lines are key = value, the keys the long options above.\n"
    "\n"
    "kit exits with the program's exit code, 124 when the script or --until ended\n"
    "the run, 130 when Ctrl-C pressed three times within a second (or the kit\n"
    "menu) ended it, 128 plus the signal's number when a signal ended the program,\n"
    "2 for a bad option, setting or file or an output that could not be written.\n";

constexpr const char* list_usage =
    "usage: kit list\n"
    "\n"
    "Every program of the kit that is built, by family: its name, the board module\n"
    "it is written for, the idle bits it was written for, and a line about it; then\n"
    "your own exercises (kit new), as \"my exercises\", with what their // kit: line\n"
    "says. A file of your exercise folder that is not one is a line on standard error.\n";

// Printed for --help at whatever place after new, since main looks through all the words behind
// the command before make_exercise sees them.
constexpr const char* new_usage =
    "usage: kit new NAME [--from PROGRAM]\n"
    "\n"
    "Makes NAME.cpp in the folder of your own exercises (~/kit-exercises, or as\n"
    "--exercises or the setting exercises says): a short exercise on the LEDs, or\n"
    "with --from a copy of the kit's exercise PROGRAM (or of one of your own).\n"
    "NAME is letters, digits, _ and -. Its first line tells kit what it is for:\n"
    "  // kit: board=leds idle=7F summary=\"my running light\"\n"
    "Then kit NAME builds it (when it changed) and runs it as any program of the kit.\n";

// Printed when --help is the first word after run. Behind a file name it asks for that exercise's
// own help instead, so kit run FILE.cpp --help does not end here.
constexpr const char* run_usage =
    "usage: kit [OPTIONS] run FILE.cpp [ARGS...]\n"
    "\n"
    "Builds the exercise FILE.cpp, wherever it is, when it changed since it was\n"
    "last built, and runs it as kit NAME runs an exercise of your own folder.\n";

constexpr const char* board_usage =
    "usage: kit [OPTIONS] board\n"
    "\n"
    "The trainer board alone: watch its LEDs or module follow the program that\n"
    "drives the board file, and press its switches (0 to 4 in the terminal, the\n"
    "mouse in the window). --board sim:FILE watches another board file, --module\n"
    "and --idle set the module and the idle bits. The logic analyser shows the\n"
    "board's lines over the last seconds: a in the terminal (p pauses, + and -\n"
    "zoom, the arrows and b put marks A and B on changes), F11 in the window.\n";

// Leaves through std::exit and not by an exception, so a call inside a try block is not caught
// there, and main's locals are not destroyed. The noreturn mark tells the compiler that a lambda
// or function ending in this call needs no return value on that path.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "kit: %s\n", message.c_str());
  std::exit(2);
}

// The texts go through std::string, which gives printf the terminating null that a string_view
// does not promise. Module, idle bits and demo machine are each shown only for an entry that has
// them.
void print_program_help(const ProgramInfo& info) {
  std::printf("%s: %s\n\n%s\n", std::string(info.name).c_str(), std::string(info.summary).c_str(),
              std::string(info.help).c_str());
  if (info.module)
    std::printf("\nBoard module: %s (kit --module changes it)\n", std::string(module_name(*info.module)).c_str());
  if (info.idle_low)
    std::printf("Idle bits: %s, as the exercise was written (kit --idle changes them);\n%s\n",
                std::string(idle_setting(info)).c_str(), std::string(info.idle_note).c_str());
  if (info.demo_options)
    std::printf("\nkit %s --reset-demo puts its demo machine back as on first start.\n",
                std::string(info.name).c_str());
}

// The number of single-character edits (a swap of two neighbours counting
// as one) that turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i characters of a into the first j of b. The table
  // has one row and one column more than the strings are long, so the empty prefix has a place and
  // empty strings need no special case.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Row 0 and column 0 compare with the empty string, which costs one edit for each character.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Three ways lead here: drop a character of a, insert one of b, or put one in place of the
      // other, which is free when they are equal because the comparison then adds 0.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // A swap of neighbours steps back two characters in both strings and costs 1. For lsit and
      // list, at i = 3 and j = 3 the s and i cross over, so the result is d[1][1] + 1 = 1, where
      // two replacements would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// "; did you mean NAME?" for the name nearest to what was typed, when one
// is near enough to be a slip of the fingers.
template <typename Names>
std::string did_you_mean(std::string_view typed, const Names& names, std::string_view prefix = "") {
  // A word of up to four characters may be one edit off, a longer one two; with two edits a short
  // word would match names that have little in common with it.
  const std::size_t allowed = typed.size() <= 4 ? 1 : 2;
  std::optional<std::string_view> best;
  // Starting one above the limit lets the single comparison below do both jobs: it rejects names
  // too far away and keeps the nearest so far. It is strict, so of names equally near the first
  // one wins.
  std::size_t best_distance = allowed + 1;
  for (const std::string_view name : names)
    if (const std::size_t d = edit_distance(typed, name); d < best_distance) {
      best = name;
      best_distance = d;
    }
  return best ? "; did you mean " + std::string(prefix) + std::string(*best) + "?" : "";
}

// The kit's own options, beside the virtual PC's (machine/config.h).
constexpr std::array<std::string_view, 5> kit_option_names = {"help", "version", "show-settings", "board-file",
                                                              "exercises"};

// Needs an argument of at least two characters that starts with a dash, which main has tested.
// Leading dashes and a value after = are cut off before the comparison: --verison=1 is looked up
// as verison, one swap away from version.
std::string unknown_option(std::string_view arg) {
  std::vector<std::string_view> names(kit_option_names.begin(), kit_option_names.end());
  for (const std::string_view name : pc_option_names()) names.push_back(name);
  // For a word of nothing but dashes find_first_not_of gives npos, and substr would throw; the
  // minimum brings it down to 2. It also keeps a third dash as part of the name.
  const std::string_view typed = arg.substr(std::min<std::size_t>(2, arg.find_first_not_of('-')));
  return "unknown option " + printable(arg) + did_you_mean(typed.substr(0, typed.find('=')), names, "--") +
         " (kit --help lists them)";
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + printable(w);
  return out;
}

// A program that reads no command line refuses one, saying where the kit's
// options go when that is what was meant.
[[noreturn]] void refuse_arguments(std::string_view name, const std::vector<std::string>& args) {
  const std::string program(name);
  // args must not be empty here. A leading dash is taken for a kit option in the wrong place, and
  // the message shows the line in the right order: kit PROGRAM --idle 7E is answered with kit
  // --idle 7E PROGRAM.
  if (args[0].rfind("-", 0) == 0)
    fail(program + " takes no arguments: put kit's options before the program's name (kit " + joined(args) + " " +
         program + ")");
  fail(program + " takes no arguments, not " + joined(args) + " (kit " + program + " --help says how it is worked)");
}

// `kit new NAME [--from PROGRAM]`.
int make_exercise(const fs::path& folder, const std::vector<std::string>& args) {
  std::string name, from;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The order of the branches matters. A --from with a word behind it takes that word, whatever
    // it looks like; one at the very end falls through to the third branch; and only then is a
    // leading dash or a second name refused. A repeated --from replaces the first, and an empty
    // --from= counts as none.
    if (a == "--from" && i + 1 < args.size()) from = args[++i];
    else if (a.starts_with("--from=")) from = a.substr(7);
    else if (a == "--from") fail("--from needs the name of an exercise (kit list shows them)");
    else if (a.starts_with("-") || !name.empty())
      fail("kit new takes NAME and --from PROGRAM, not " + printable(a) + " (kit new --help)");
    else name = a;
  }
  if (name.empty()) fail("kit new needs the new exercise's name (kit new NAME [--from PROGRAM])");
  const fs::path file = new_exercise(folder, name, from);
  std::printf("kit: made %s%s; edit it, then kit %s builds and runs it\n", printable(file.string()).c_str(),
              from.empty() ? "" : (" from " + printable(from)).c_str(), name.c_str());
  return 0;
}

// Builds the exercise (saying why not, exit code 2, when it does not
// compile) and gives the program to run.
fs::path built_exercise(const ProgramInfo& exercise) {
  // A failed compilation ends the process here. Other trouble, such as a missing compiler, arrives
  // as an exception, which main turns into the same exit code.
  const ExerciseBuild build = build_exercise(exercise, CompilerMessages::shown);
  if (!build.built)
    fail(printable(fs::path(exercise.source).filename().string()) +
         " does not compile (the compiler's messages are above)");
  return build.program;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path programs_dir;
  // checked takes the command line's options one at a time, merely to have each value examined as
  // it is read. config is filled later from all the places in their order and is the one the run
  // uses.
  Config config, checked;
  std::vector<Setting> command_line;
  bool show_settings = false;
  int at = 1;
  std::vector<std::string> snap_files;
  std::string script_text;
  std::vector<Setting> in_force;
  try {
    programs_dir = kit_programs_directory();
    while (at < argc) {
      const std::string_view arg = argv[at];
      // The word after -- is the command even if it starts with a dash.
      if (arg == "--") {
        ++at;
        break;
      }
      // Answered at once, before the settings files are read, so a broken kit.conf does not stand
      // in the way of the help. A bad option earlier on the line is still reported first.
      if (arg == "--help" || arg == "-h") {
        std::fputs(usage_text, stdout);
        return 0;
      }
      if (arg == "--version" || arg == "-V") {
        std::printf("kit %s\n", KIT_VERSION);
        return 0;
      }
      // Only noted here, because options further along still count in what is shown. The printing
      // waits until the whole line and both files are read.
      if (arg == "--show-settings") {
        show_settings = true;
        ++at;
        continue;
      }
      // The first word without a dash is the command, and so is a lone dash or an empty word; at
      // stays on it.
      if (arg.size() < 2 || arg[0] != '-') break;
      if (arg[1] != '-') throw UsageError(unknown_option(arg));
      const std::string_view option = arg.substr(2);
      std::string name(option), value;
      // Cut at the first = only, so a value may hold more of them: --exec=NAME=COMMAND gives the
      // name exec and the value NAME=COMMAND.
      if (const auto eq = option.find('='); eq != std::string_view::npos) {
        name = std::string(option.substr(0, eq));
        value = std::string(option.substr(eq + 1));
        if (!is_setting(name)) throw UsageError(unknown_option(arg));
      } else {
        // The name is tested before the value, so a misspelt option at the end of the line is
        // called unknown and not said to lack a value.
        if (!is_setting(name)) throw UsageError(unknown_option(arg));
        if (at + 1 >= argc) throw UsageError("--" + name + " needs a value");
        // The next word is the value even when it starts with a dash. This step and the one at the
        // end of the loop pass over both words.
        value = argv[++at];
      }
      command_line.push_back({name, value, "the command line"});
      apply_settings(checked, {command_line.back()});  // a bad value is reported in its turn
      ++at;
    }
    // The lab's settings, then the user's, then the command line.
    const std::vector<fs::path> files = {lab_settings_file(), user_settings_file()};
    // The order in this list is the precedence, lowest first. A place added here needs its path in
    // files too if it is a file, as describe_settings gets both.
    const std::vector<std::vector<Setting>> places = {read_settings_file(files[0]), read_settings_file(files[1]),
                                                      command_line};
    if (show_settings) {
      std::fputs(describe_settings(places, files).c_str(), stdout);
      return 0;
    }
    in_force = settings_in_force(places);
    apply_settings(config, in_force);
    // The script is read once and checked here; the program gets what was checked.
    if (!config.script.empty()) {
      script_text = read_script_file(config.script);
      for (const ScriptEvent& e : parse_script(script_text, config.script))
        if (e.kind == ScriptEvent::Kind::snap && !e.text.empty()) snap_files.push_back(e.text);
    }
  } catch (const std::exception& e) {
    fail(e.what());
  }

  // With no word left the command is empty, which stands for the chooser in the rest of main.
  const std::string command = at < argc ? argv[at] : "";
  // The minimum keeps the range valid when there is no command: argc = 1 and at = 1 give min(2, 1)
  // = 1, an empty range, where at + 1 would lie past the end.
  std::vector<std::string> args(argv + std::min(at + 1, argc), argv + argc);
  const bool help_asked = std::find(args.begin(), args.end(), "--help") != args.end();
  // Points into the catalogue, into own or into outside, and owns nothing. That is why those two
  // are declared at this level: they must stay alive and unchanged for as long as info is used.
  const ProgramInfo* info = nullptr;
  fs::path program, exercise_source;
  // The user's exercises are looked for only by the commands that show or run them.
  const auto own_folder = [&] {
    try {
      return exercise_folder(in_force);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  };
  // Lists and the chooser go on without them where there is no folder (no HOME).
  const auto listed_folder = [&] {
    try {
      return exercise_folder(in_force);
    } catch (const std::exception&) {
      // The empty path stands for having no folder and is passed on as such to the list and the
      // chooser.
      return fs::path();
    }
  };
  ExerciseFolder own;
  std::unique_ptr<Exercise> outside;
  if (command == "new") {
    if (help_asked) {
      std::fputs(new_usage, stdout);
      return 0;
    }
    try {
      return make_exercise(own_folder(), args);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  // The browser version is built from the kit's sources, by the checkout's
  // own ./kit (tools/web.sh); an installed kit has none.
  if (command == "web")
    fail("kit web builds the browser version from the kit's source tree: run ./kit web in a checkout of it");
  // The words are passed on whole, --help included, so the disk command answers for them itself.
  if (command == "disk") {
    try {
      return run_disk_command(args);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  // Only the words are checked here. Both commands are carried out further down, after the tests
  // for a script and, for the board, for a headless display.
  if (command == "list" || command == "board") {
    if (help_asked) {
      std::fputs(command == "list" ? list_usage : board_usage, stdout);
      return 0;
    }
    if (!args.empty()) fail("kit " + command + " takes no arguments, not " + joined(args));
  } else if (!command.empty()) {
    // Both values are provisional: for run and for an exercise of the user's folder, info is
    // replaced below and program is cleared.
    info = find_program(command);
    program = programs_dir / command;
    if (command == "run") {
      if (args.empty()) fail("kit run needs an exercise's file (kit run FILE.cpp)");
      if (args[0] == "--help") {
        std::fputs(run_usage, stdout);
        return 0;
      }
      const fs::path file = fs::absolute(args[0]);
      if (file.extension() != ".cpp" || !is_exercise_name(file.stem().string()))
        fail("kit run: expected an exercise's source NAME.cpp (NAME letters, digits, _ and -), not " +
             printable(args[0]));
      // The name of a kit program is refused wherever the file lies, so that one name does not
      // stand for two programs.
      if (find_program(file.stem().string()))
        fail("kit run: " + file.stem().string() + " is the name of one of the kit's programs; rename the file");
      try {
        outside = read_exercise(file);
      } catch (const std::exception& e) {
        fail(e.what());
      }
      info = &outside->info;
      args.erase(args.begin());  // the program's own command line follows the file
    } else if (!info || !fs::exists(program)) {
      // Reached when the name is not in the catalogue or its program is not there to run. Without
      // an exercise folder the run ends here, unlike for the list and the chooser.
      const fs::path folder = own_folder();
      own = read_exercise_folder(folder);
      if (const Exercise* exercise = own.find(command)) {
        info = &exercise->info;
      } else {
        // A file of the folder that is not an exercise (a bad header) says why.
        const std::string as_file = printable((folder / (command + ".cpp")).string());
        // This relies on a problem's text starting with the file's printable path and a colon. One
        // in another form is passed over, and the name is then reported as unknown.
        for (const std::string& problem : own.problems)
          if (problem.starts_with(as_file + ":")) fail(problem);
        // Suggestions come from the lines the chooser shows, so kit's own commands such as list or
        // board are not among them. Lines without a program are family headings.
        std::vector<std::string_view> known;
        for (const CatalogueLine& line : chooser_lines(programs_dir, own))
          if (line.program) known.push_back(line.program->name);
        fail("no program named " + printable(command) + did_you_mean(command, known) + " (kit list shows them)");
      }
    }
    if (!info->source.empty()) {
      // An entry with a source is an exercise. The path guessed from the command does not apply to
      // it, and built_exercise supplies the real one later.
      exercise_source = fs::path(info->source);
      program.clear();
    }
    // -h is the program's own where it reads a command line; --help is always the kit's.
    if (help_asked || (!info->takes_arguments && args.size() == 1 && args[0] == "-h")) {
      print_program_help(*info);
      return 0;
    }
    // This stands before the refusal of arguments, so that a demo program which reads no command
    // line can still be reset.
    if (info->demo_options && std::find(args.begin(), args.end(), "--reset-demo") != args.end()) {
      bool yes = false;
      for (const std::string& a : args)
        if (a == "--yes" || a == "-y") yes = true;
        else if (a != "--reset-demo") fail("--reset-demo takes only --yes, not " + printable(a));
      try {
        return reset_demo(*info, yes);
      } catch (const std::exception& e) {
        fail(e.what());
      }
    }
    // Refused here even for a program that reads its own command line, so --reset-demo is never
    // handed on to a program.
    if (!info->demo_options && std::find(args.begin(), args.end(), "--reset-demo") != args.end()) {
      std::string with_demo;
      for (const ProgramInfo& p : catalogue())
        if (p.demo_options) with_demo += (with_demo.empty() ? "" : ", ") + std::string(p.name);
      fail(command + " has no demo machine to reset (" + with_demo + " have one)");
    }
    if (!info->takes_arguments && !args.empty()) refuse_arguments(info->name, args);
  }
  // A script is the input of one program's run.
  if (!config.script.empty() && (command.empty() || command == "board" || command == "list"))
    fail("--script plays in a run of one program (kit --script FILE PROGRAM)");
  // Placed before the display test because the list is plain output and works with a headless
  // display as well.
  if (command == "list") return list_programs(programs_dir, listed_folder());
  if (config.display == DisplayKind::headless && (command.empty() || command == "board"))
    fail(std::string(command.empty() ? "the chooser" : "the board view") +
         " needs the window or a terminal, not headless (kit --display headless PROGRAM runs one program)");
  if (command == "board") {
    try {
      return run_board_view(config);
    } catch (const std::exception& e) {
      fail(e.what());  // a window that cannot open, a board it cannot show
    }
  }
  // Compiling waits until the command line has been accepted, and comes before the file check,
  // which needs the path of the finished program.
  if (!exercise_source.empty()) {
    try {
      program = built_exercise(*info);
    } catch (const std::exception& e) {
      fail(e.what());  // no compiler, no cache
    }
  }
  // Every output is checked before the run opens, truncates or changes anything.
  try {
    // The check must see the script's real path to notice an output that would overwrite it.
    // hand_over_script then puts the copy's path into config.script, so the two calls cannot
    // change places. For the chooser, program and source are empty and are left out of the check.
    check_run_files(config, program, snap_files, exercise_source);
    if (!config.script.empty()) hand_over_script(config, script_text);
  } catch (const std::exception& e) {
    fail(e.what());
  }
  if (command.empty()) {
    try {
      return run_chooser(programs_dir, listed_folder(), config);
    } catch (const std::exception& e) {
      fail(e.what());  // a window that cannot open
    }
  }
  // info is not null here: the commands that leave it so have all ended above. With replace set
  // the program takes over this process, so its exit code becomes kit's own.
  return run_program(program, *info, config, args, /*replace=*/true);
}
