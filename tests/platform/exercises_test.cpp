// A student's own exercises: `kit new`, the `// kit:` line, the build into
// the user's cache (once per change), the run with every kit option, a
// compile error that stays with its own exercise, and the listing.
#include "kit/exercises.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "kit/chooser.h"
#include "support/kit_run.h"

namespace fs = std::filesystem;
using kittest::kit_command;
using kittest::read_file;

namespace {

// Most tests drive the kit command inside a throwaway home and judge it by its exit code, its
// messages and the files it leaves; the header, name and chooser tests call the kitpc functions
// directly. Home ties this together: its environment puts settings, cache and exercises under one
// temporary directory, and its run method turns a script into a log and a screen file. The usual
// path is `new`, an edit through read_file and write_file, a run, then a look at the results.
// write_file makes no directories and reports no failure, so the folder must exist first.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A home of the test's own: its exercise folder, its cache and its settings.
struct Home {
  // The process id keeps test processes that run side by side apart. Within one process the path
  // is the same for each Home, so two of them must not be alive at once: the second would delete
  // the first one's files.
  fs::path dir = fs::path(testing::TempDir()) / ("exercises-" + std::to_string(getpid()));
  // These are built from dir, so dir has to stay declared before them. kit-exercises under HOME is
  // where `kit new` puts its files when neither a setting nor an option names another folder.
  fs::path folder = dir / "kit-exercises", cache = dir / "cache";
  Home() {
    fs::remove_all(dir);
    // Only the settings folder is made here. The exercise folder stays absent, so that a test can
    // tell whether the kit made it; tests that write a source by hand make it themselves.
    fs::create_directories(dir / "config" / "kit");
  }
  // Runs too when a failed ASSERT leaves the test early, so the next Home starts from nothing.
  ~Home() { fs::remove_all(dir); }
  kittest::Environment environment() const {
    return {{"HOME", dir.string()}, {"XDG_CACHE_HOME", cache.string()}, {"XDG_CONFIG_HOME", (dir / "config").string()}};
  }
  kittest::Command kit(const std::vector<std::string>& args) const { return kit_command(args, environment()); }
  // Where the kit keeps the built program. The tests look here for its existence and its
  // modification time, to tell a build from a reuse.
  fs::path program(const std::string& name) const { return cache / "kit" / "exercises" / name; }
  // A headless run of the exercise with a script, its log back.
  kittest::Command run(const std::string& name, const std::string& script, std::string* log = nullptr) const {
    // The script, log and screen paths are the same for each run, so a caller reads what it needs
    // before running again.
    write_file(dir / "script", script);
    const kittest::Command c = kit({"--display", "headless", "--script", (dir / "script").string(), "--log",
                                    (dir / "log").string(), "--screen", (dir / "screen").string(), name});
    // The log is written whether or not it is asked for; a null pointer only leaves it unread.
    if (log) *log = read_file(dir / "log");
    return c;
  }
};

// Call it for a program known to be there, such as after a run that ended with 0.
struct timespec modified(const fs::path& file) {
  struct stat st {};
  stat(file.c_str(), &st);
  return st.st_mtim;
}

// Both parts count: a second build can finish within the same second as the first and differ only
// in its nanoseconds.
bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

TEST(ExerciseHeader, FieldsAndTheirDefaults) {
  const Home home;
  // Home leaves this folder out, and an ofstream cannot open a file in a missing directory.
  fs::create_directories(home.folder);
  struct Case {
    std::string first_lines;
    // Empty both when the header has no board field and when it says board=none, as the first and
    // fourth cases show.
    std::optional<kitpc::Module> module;
    // The header gives the whole byte and the result keeps its low three bits: 7F becomes 0x07 and
    // 7e, in either letter case, 0x06. Empty means the field was not given.
    std::optional<std::uint8_t> idle;
    // A family in the header does not replace the heading but extends it: family=motors gives "my
    // exercises: motors".
    std::string summary, family;
    bool graphics, console, arguments;
  };
  const std::vector<Case> cases = {
      {"/* no header at all */\n", std::nullopt, std::nullopt, "an exercise of your own", "my exercises", false, false,
       false},
      {"// kit: board=leds idle=7F summary=\"my running light\"\n", kitpc::Module::leds, 0x07, "my running light",
       "my exercises", false, false, false},
      {"  // kit:   board=stepper   idle=7e summary=\"say \\\"step\\\"\" family=motors\n", kitpc::Module::stepper, 0x06,
       "say \"step\"", "my exercises: motors", false, false, false},
      {"/* the header need not be first */\n// kit: board=none graphics=yes console=no arguments=yes summary=x\n",
       std::nullopt, std::nullopt, "x", "my exercises", true, false, true},
      {"// kit: board=lift console=yes\n", kitpc::Module::lift, std::nullopt, "an exercise of your own", "my exercises",
       false, true, false},
  };
  for (const Case& c : cases) {
    // One file serves all the cases, rewritten each time, so read_exercise must read it afresh.
    // The exercise's name is the file name without its ending, here probe.
    const fs::path source = home.folder / "probe.cpp";
    write_file(source, c.first_lines + "int main(void) { return 0; }\n");
    const auto e = kitpc::read_exercise(source);
    EXPECT_EQ(e->info.name, "probe");
    EXPECT_EQ(e->info.module, c.module) << c.first_lines;
    EXPECT_EQ(e->info.idle_low, c.idle) << c.first_lines;
    EXPECT_EQ(e->info.summary, c.summary) << c.first_lines;
    EXPECT_EQ(e->info.family, c.family) << c.first_lines;
    EXPECT_EQ(e->info.graphics, c.graphics) << c.first_lines;
    EXPECT_EQ(e->info.console_window, c.console) << c.first_lines;
    EXPECT_EQ(e->info.takes_arguments, c.arguments) << c.first_lines;
    EXPECT_EQ(e->info.source, source.string());
  }
}

TEST(ExerciseHeader, ABadFieldIsOneLineNamingTheFileAndTheField) {
  const Home home;
  fs::create_directories(home.folder);
  const fs::path source = home.folder / "probe.cpp";
  // The bad header is put on the second line, after a comment, so the 2 shows that the line is
  // counted and not taken to be the first.
  const std::string at = source.string() + ":2: ";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"// kit: board=led", "field board: expected leds, stepper, dc, clock, gate, lift or none, not led"},
      {"// kit: idle=7G", "field idle: expected 7F or 7E, not 7G"},
      {"// kit: colour=red", "unknown field colour"},
      {"// kit: summary=\"never closed", "field summary: the quote is not closed"},
      {"// kit: board", "expected field=value, not board"},
      {"// kit: board=leds board=dc", "field board is given twice"},
      {"// kit: graphics=maybe", "field graphics: expected yes or no, not maybe"},
      {"// kit: summary=\"\"", "field summary: expected a line of printable text"},
  };
  for (const auto& [line, message] : cases) {
    write_file(source, "/* probe */\n" + line + "\nint main(void) { return 0; }\n");
    try {
      kitpc::read_exercise(source);
      // Records the failure and goes on, so one field wrongly accepted does not hide the cases
      // after it.
      ADD_FAILURE() << line << " was taken";
    } catch (const kitpc::UsageError& e) {
      const std::string what = e.what();
      // A result of 0 from rfind with position 0 means "starts with". The message may go on after
      // the expected part, but not onto a second line, as the next check says.
      EXPECT_EQ(what.rfind(at + message, 0), 0u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(ExerciseNames, NewRefusesBadOrTakenNamesAndNeverOverwrites) {
  const Home home;
  for (const char* good : {"myled", "my_led-2", "2nd", "A"}) EXPECT_TRUE(kitpc::is_exercise_name(good)) << good;
  // Two reasons for refusal: characters or a first character that a name may not have, and words
  // the kit already answers to, be they programs such as ledswitch or commands such as list and
  // new.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"my led", "not a name for an exercise"},
      {"-x", "not a name for an exercise"},
      {"../x", "not a name for an exercise"},
      {"", "not a name for an exercise"},
      {"ledswitch", "is the name of one of the kit's own"},
      {"install", "is the name of one of the kit's own"},
      {"list", "is the name of one of the kit's own"},
      {"new", "is the name of one of the kit's own"},
  };
  for (const auto& [name, message] : refused) {
    try {
      kitpc::new_exercise(home.folder, name, "");
      ADD_FAILURE() << name << " was taken";
    } catch (const kitpc::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  // Holds only because Home did not make the folder: the name must be checked before anything is
  // created on disk.
  EXPECT_FALSE(fs::exists(home.folder)) << "a refused name made the folder";

  const kittest::Command made = home.kit({"new", "mine"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // Text that no template would contain, so the comparison below shows that the refused second
  // `new` left the file as it was.
  write_file(home.folder / "mine.cpp", "my own work\n");
  const kittest::Command again = home.kit({"new", "mine", "--from", "ledswitch"});
  EXPECT_EQ(again.exit_code, 2);
  EXPECT_NE(again.err.find("mine.cpp is there already"), std::string::npos) << again.err;
  EXPECT_EQ(read_file(home.folder / "mine.cpp"), "my own work\n");
  // The first list spells out its type because a bare inner brace list gives the compiler nothing
  // to deduce the element type from.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"new", "other", "--from", "nosuch"}, {"new", "other", "--from", "install"}, {"new"}}) {
    const kittest::Command c = home.kit(args);
    EXPECT_EQ(c.exit_code, 2) << args.back();
    EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << c.err;
  }
  // A refused --from must not leave an empty or half-made exercise behind.
  EXPECT_FALSE(fs::exists(home.folder / "other.cpp"));
}

// The Done-when path: a copy of ledswitch, an edit, a run like any program's,
// and a build only when the source changed.
TEST(OwnExercise, ACopyOfAKitExerciseIsEditedBuiltOnceAndRunWithTheKitsOptions) {
  const Home home;
  const kittest::Command made = home.kit({"new", "myled", "--from", "ledswitch"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const fs::path source = home.folder / "myled.cpp";
  std::string text = read_file(source);
  // The copy opens with a header holding the original's board and summary, then a line recording
  // its origin. The help text checked further down names that same original.
  EXPECT_EQ(text.rfind("// kit: board=leds summary=\"runs a light along the eight LEDs from the board's switches\"\n"
                       "// started from the kit's exercise ledswitch\n",
                       0),
            0u)
      << text.substr(0, 200);
  // The student's edit: a title of their own.
  const std::string title = "     PROGRAM CONTROL LED     ";
  ASSERT_NE(text.find(title), std::string::npos);
  // Old and new title are both 29 characters, so the line on the screen keeps its width.
  text.replace(text.find(title), title.size(), "     MY OWN RUNNING LIGHT    ");
  write_file(source, text);

  std::string log;
  // Switch 0 goes down at 0 ms and up at 100 ms; the plus sign counts from the event before, so q
  // comes at 5100 ms and ends the program.
  const std::string script = "0 sw 0 down\n100 sw 0 up\n+5s key q\n";
  const kittest::Command first = home.run("myled", script, &log);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_NE(log.find(" out 0378 0001"), std::string::npos) << log;
  EXPECT_NE(log.find(" out 0378 0002"), std::string::npos) << "the light runs left";
  EXPECT_NE(read_file(home.dir / "screen").find("MY OWN RUNNING LIGHT"), std::string::npos);
  // The baseline for both comparisons below: the second run must leave this time alone and the
  // third must change it.
  const struct timespec built = modified(home.program("myled"));

  // Unchanged: not built again. Changed: built again, and the change runs.
  const kittest::Command second = home.run("myled", script);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_TRUE(same_time(modified(home.program("myled")), built)) << "an unchanged exercise was built again";
  // The new text is padded to the 20 characters it replaces, so nothing after it in the source
  // moves.
  text.replace(text.find("MY OWN RUNNING LIGHT"), 20, "MY SECOND LIGHT     ");
  write_file(source, text);
  const kittest::Command third = home.run("myled", script);
  EXPECT_EQ(third.exit_code, 0) << third.err;
  EXPECT_FALSE(same_time(modified(home.program("myled")), built));
  EXPECT_NE(read_file(home.dir / "screen").find("MY SECOND LIGHT"), std::string::npos);

  // Its help says what it is and where it came from; an output aimed at its source is refused.
  const kittest::Command help = home.kit({"myled", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("started as a copy of the kit's exercise ledswitch"), std::string::npos) << help.out;
  // Opening the log for writing would wipe the student's work, so the refusal has to come before
  // the file is opened; the last check compares the source with the latest edit.
  const kittest::Command onto = home.kit({"--display", "headless", "--log", source.string(), "myled"});
  EXPECT_EQ(onto.exit_code, 2);
  EXPECT_NE(onto.err.find("is the exercise's source"), std::string::npos) << onto.err;
  EXPECT_EQ(read_file(source), text);
}

// Every exercise of the kit whose source comes with it makes a copy that
// builds on the kit's headers and archives and runs as the original would.
TEST(OwnExercise, EveryKitExerciseCanBeStartedFrom) {
  const Home home;
  const fs::path sources = kittest::bin_dir().parent_path() / "share" / "kit" / "exercises";
  // Of each folder of exercises, and the second build of one source.
  for (const char* name : {"ledswitch", "project", "trainpanel", "liftctl"})
    EXPECT_TRUE(fs::exists(sources / (std::string(name) + ".cpp"))) << name;
  for (const kitpc::ProgramInfo& p : kitpc::catalogue()) {
    // Programs without a single source file of their own are passed over. The four names checked
    // above keep a missing folder from skipping the whole catalogue and passing.
    if (!fs::exists(sources / (std::string(p.name) + ".cpp"))) continue;
    // The prefix is needed because `new` refuses the kit's own names: ledswitch becomes
    // myledswitch.
    const std::string copy = "my" + std::string(p.name);
    const kittest::Command made = home.kit({"new", copy, "--from", std::string(p.name)});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // A round trip: the header that `new` wrote from the catalogue entry is parsed again and must
    // give the same fields back.
    const auto e = kitpc::read_exercise(home.folder / (copy + ".cpp"));
    EXPECT_EQ(e->info.module, p.module) << p.name;
    EXPECT_EQ(e->info.idle_low, p.idle_low) << p.name;
    EXPECT_EQ(e->info.graphics, p.graphics) << p.name;
    EXPECT_EQ(e->info.console_window, p.console_window) << p.name;
    EXPECT_EQ(e->info.summary, p.summary) << p.name;
    EXPECT_EQ(e->started_from, p.name);
    // A run that may last no time at all still has to be built and started first. So 124, the code
    // for reaching --until, shows that the copy compiled; a compile error would give 2.
    const kittest::Command run = home.kit({"--display", "headless", "--until", "0", copy});
    EXPECT_EQ(run.exit_code, 124) << p.name << ": " << run.err;
  }
  // The installer and the customiser are programs of many files: no copy.
  EXPECT_EQ(home.kit({"new", "myinstall", "--from", "install"}).exit_code, 2);
}

TEST(OwnExercise, ACompileErrorStaysWithItsOwnExercise) {
  const Home home;
  ASSERT_EQ(home.kit({"new", "myled", "--from", "ledswitch"}).exit_code, 0);
  ASSERT_EQ(home.kit({"new", "broken"}).exit_code, 0);
  std::string text = read_file(home.folder / "broken.cpp");
  // Takes the semicolon away from a call of 9 characters. The template must contain that call, or
  // replace would throw on the position it is given.
  text.replace(text.find("clrscr();"), 9, "clrscr()");
  write_file(home.folder / "broken.cpp", text);
  // A second kind of mistake: this body compiles but the header does not parse, whereas broken has
  // a good header and a bad body.
  write_file(home.folder / "badline.cpp", "// kit: board=leds idle=80\nint main(void) { return 0; }\n");

  const kittest::Command broken = home.run("broken", "1s key q\n");
  EXPECT_EQ(broken.exit_code, 2);
  EXPECT_NE(broken.err.find("broken.cpp:"), std::string::npos) << broken.err;
  EXPECT_NE(broken.err.find("error"), std::string::npos) << broken.err;
  EXPECT_EQ(broken.err.find("myled"), std::string::npos) << "another exercise's messages: " << broken.err;
  EXPECT_NE(broken.err.find("kit: broken.cpp does not compile"), std::string::npos) << broken.err;
  // No program may be left in the cache after a failed build, or a later run could find something
  // to start.
  EXPECT_FALSE(fs::exists(home.program("broken")));

  const kittest::Command mine = home.run("myled", "1s key q\n");
  EXPECT_EQ(mine.exit_code, 0) << mine.err;
  const kittest::Command list = home.kit({"list"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  // The searches below begin at this heading, so a matching row in one of the kit's own families
  // does not count.
  const std::size_t family = list.out.find("\nmy exercises:\n");
  ASSERT_NE(family, std::string::npos) << list.out;
  // broken keeps its row although it does not compile.
  EXPECT_NE(list.out.find("  broken       leds             lights the LEDs while SW0 is pressed\n", family),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("  myled        leds             runs a light along the eight LEDs", family),
            std::string::npos);
  // The whole error output is compared: the bad header costs one line and its own row, while the
  // list still ends with 0.
  EXPECT_EQ(list.err, "kit: " + (home.folder / "badline.cpp").string() + ":1: field idle: expected 7F or 7E, not 80\n");
  const kittest::Command bad = home.kit({"badline"});
  EXPECT_EQ(bad.exit_code, 2);
  // Running it gives the same line as the list did, but here it is a failure with exit code 2.
  EXPECT_EQ(bad.err, list.err);
  // Two letters swapped: the suggestion has to look among the user's exercises, not just the kit's
  // programs.
  const kittest::Command slip = home.kit({"mylde"});
  EXPECT_NE(slip.err.find("did you mean myled?"), std::string::npos) << slip.err;
}

TEST(OwnExercise, TheFolderIsASettingAndKitRunTakesAFileAnywhere) {
  const Home home;
  // The tilde stands for HOME, which is the test's directory, so gate1 is expected in lessons
  // below it.
  write_file(home.dir / "config" / "kit" / "kit.conf", "exercises = ~/lessons\n");
  ASSERT_EQ(home.kit({"new", "gate1"}).exit_code, 0);
  EXPECT_TRUE(fs::exists(home.dir / "lessons" / "gate1.cpp"));
  const kittest::Command listed = home.kit({"list"});
  EXPECT_NE(listed.out.find("  gate1 "), std::string::npos) << listed.out;
  // The option outranks the setting: kit.conf still says ~/lessons, yet gate2 lands in the folder
  // named here.
  const kittest::Command other = home.kit({"--exercises", home.folder.string(), "new", "gate2"});
  EXPECT_EQ(other.exit_code, 0) << other.err;
  EXPECT_TRUE(fs::exists(home.folder / "gate2.cpp"));
  write_file(home.dir / "config" / "kit" / "kit.conf", "exercises = lessons\n");
  const kittest::Command relative = home.kit({"list"});
  EXPECT_EQ(relative.exit_code, 2);
  EXPECT_NE(relative.err.find("exercises: expected a folder, /PATH or ~/PATH"), std::string::npos) << relative.err;
  // Takes the refused setting away before the next kit commands, which would meet it too.
  fs::remove(home.dir / "config" / "kit" / "kit.conf");

  const fs::path elsewhere = home.dir / "handed-in" / "ana_led.cpp";
  fs::create_directories(elsewhere.parent_path());
  // A copy of what plain `new` writes, placed in a folder that neither the default nor a setting
  // points to.
  fs::copy_file(home.dir / "lessons" / "gate1.cpp", elsewhere);
  write_file(home.dir / "script", "0 sw 0 down\n500 key q\n");
  const kittest::Command run = home.kit({"--display", "headless", "--script", (home.dir / "script").string(), "--log",
                                         (home.dir / "log").string(), "run", elsewhere.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The template lights the LEDs while switch 0 is down, and 00ff has all eight bits set.
  EXPECT_NE(read_file(home.dir / "log").find(" out 0378 00ff"), std::string::npos) << read_file(home.dir / "log");
  EXPECT_EQ(home.kit({"run", (home.dir / "x.c").string()}).exit_code, 2);
}

// The chooser lists the exercises as a family of their own and says, under
// the list, why one does not build.
TEST(OwnExercise, TheChooserShowsThemAndWhyOneDoesNotBuild) {
  const Home home;
  fs::create_directories(home.folder);
  // The header is good, so the exercise gets its line in the chooser; the undeclared name on the
  // second line makes the build fail there, hence oops.cpp:2: below.
  write_file(home.folder / "oops.cpp", "// kit: board=dc summary=\"my motor\"\nint main(void) { return missing; }\n");
  // The chooser works in this process, where Home's environment does not reach, so the cache has
  // to be set by hand before anything is built.
  setenv("XDG_CACHE_HOME", home.cache.c_str(), 1);
  const kitpc::ExerciseFolder exercises = kitpc::read_exercise_folder(home.folder);
  kitpc::Chooser chooser(kitpc::chooser_lines(kittest::programs_dir(), exercises));
  // End goes to the last line, which is oops: the user's exercises come after the kit's own, and
  // it is the only one in the folder.
  chooser.key(kitpc::Key{0, kitpc::scan::end});
  ASSERT_NE(chooser.chosen(), nullptr);
  EXPECT_EQ(chooser.chosen()->name, "oops");
  // The build fails here without throwing; the reason shows only at the draw that follows.
  chooser.run_chosen(kittest::programs_dir(), kitpc::Config{});
  kitpc::TextPage page(100, 60);
  chooser.draw(page);
  std::string all;
  for (int y = 0; y < page.rows; ++y) {
    // The low byte of a cell is its character. A line break after each row keeps a search from
    // matching across two rows.
    for (int x = 0; x < page.columns; ++x) all += static_cast<char>(page.at(x, y) & 0xFF);
    all += "\n";
  }
  EXPECT_NE(all.find(" my exercises "), std::string::npos) << all;
  EXPECT_NE(all.find("my motor"), std::string::npos) << all;
  EXPECT_NE(all.find("oops does not build (kit oops shows why)"), std::string::npos) << all;
  EXPECT_NE(all.find("oops.cpp:2:"), std::string::npos) << all;
  EXPECT_NE(all.find("missing"), std::string::npos) << all;
  // The variable would otherwise go on pointing later tests of this process at a directory that
  // Home deletes.
  unsetenv("XDG_CACHE_HOME");
}

}  // namespace
