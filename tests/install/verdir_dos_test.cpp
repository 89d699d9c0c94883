// The checks and expansions where DOS and the user take part: a disk that is
// not ready is asked about and the answer decides the check, one floppy
// drive asks for the disk a check needs, and a record the engine does not
// know is the fatal report of its module. Each case runs in a child process
// on a machine of its own, with a script of keys and disk swaps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "description.h"
#include "errct.h"
#include "questions.h"
#include "install/child_machine.h"
#include "pc.h"
#include "screen.h"
#include "symstr.h"
#include "verdir.h"
#include "window/window.h"

namespace {

namespace fs = std::filesystem;
using installtest::Options;
using installtest::run_in_child;
using installtest::snap;

// Two floppy disks of the test's own: A: with the first distribution disk's
// marker file, B: empty.
struct Floppies {
  fs::path a, b;
  explicit Floppies(const std::string& name) {
    const fs::path base = fs::temp_directory_path() / name;
    fs::remove_all(base);
    a = base / "a";
    b = base / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    std::ofstream(a / "INSTALL.EXE") << "MZ";
  }
  Options options() const { return {{"drive", "A=" + a.string()}, {"drive", "B=" + b.string()}}; }
};

void start_screen() {
  colour_set = 1;
  win_init();
}

// The message box's text on row 14, `text` long, as the box centres it.
std::string box_text(const kittest::Run& run, const std::string& text) {
  const int half = (static_cast<int>(text.size()) + 2) / 2;
  return run.text_at(40 - half + 1, 14, static_cast<int>(text.size()));
}

constexpr Check empty_disk{CheckKind::empty_disk, nullptr, nullptr};

TEST(ChecksOnDos, ADiskNotReadyIsAskedAboutAndAbortFailsTheCheckWhileRetryPassesIt) {
  const Floppies disks("checks-not-ready");
  const std::string script =
      "0ms eject B\n"
      "100ms snap @/not-ready\n"
      "+10ms key a\n"
      "+100ms swap B\n"
      "+10ms key r\n";
  const kittest::Run run = run_in_child(disks.options(), script, [] {
    start_screen();
    install_critical_error_handler();
    delay(50);  // the disk is out of B: by now
    source_drive = 'A';
    destination_drive = 'B';
    const bool aborted = check_passes(&empty_disk);
    const bool retried = check_passes(&empty_disk);
    remove_critical_error_handler();
    if (abort_flag) return 3;  // A at a critical error is no abort of the installation
    return aborted ? 1 : retried ? 0 : 2;
  });
  EXPECT_EQ(run.exit_code, 0) << "1: A passed the check, 2: R after the swap failed it";
  const std::string asked = "Drive B: Not Ready.  A)bort or R)etry?";
  EXPECT_EQ(box_text(snap(run, "not-ready"), asked), asked);
  EXPECT_EQ(box_text(run, asked), std::string(asked.size(), ' ')) << "the box is gone";
}

TEST(ChecksOnDos, OneFloppyDriveAsksForTheDestinationAndTheSourceDiskTheChecksNeed) {
  const Floppies disks("checks-one-floppy");
  Options options = disks.options();
  options.push_back({"floppies", "1"});
  const std::string script =
      "100ms snap @/destination\n"
      "+10ms key Enter\n"
      "+100ms snap @/source\n"
      "+10ms key Enter\n";
  const kittest::Run run = run_in_child(options, script, [] {
    start_screen();
    source_drive = 'A';
    destination_drive = 'B';
    static constexpr SymNode install_exe{SymKind::literal, {.literal = "A:\\INSTALL.EXE"}, nullptr};
    static constexpr Check on_source{CheckKind::file_exists, &install_exe, nullptr};
    if (!check_passes(&empty_disk)) return 1;
    if (!check_passes(&on_source)) return 2;
    return 0;
  });
  EXPECT_EQ(run.exit_code, 0);
  const std::string destination = "Insert DESTINATION disk for drive B:, Press ENTER when ready.";
  const std::string source = "Insert SOURCE disk for drive A:, Press ENTER when ready.";
  EXPECT_EQ(box_text(snap(run, "destination"), destination), destination);
  EXPECT_EQ(box_text(snap(run, "source"), source), source);
  // DOS itself was not left to ask.
  for (const std::string& line : snap(run, "source").screen) EXPECT_EQ(line.find("Insert diskette"), std::string::npos);
}

TEST(ChecksOnDos, ARecordOfUnknownKindIsTheInternalErrorOfItsModule) {
  const struct {
    const char* module;
    int (*raise)();
  } cases[] = {
      {"SYMSTR",
       [] {
         static constexpr SymNode odd{static_cast<SymKind>(8), {.literal = nullptr}, nullptr};
         expand(&odd);
         return 1;
       }},
      {"FILEIO",
       [] {
         static constexpr Condition odd{static_cast<ConditionKind>(8), {.condition = nullptr}, {.condition = nullptr}};
         condition_holds(&odd);
         return 1;
       }},
      {"SYMSTR",
       [] {
         Symbol odd{static_cast<SymbolKind>(4), std::nullopt, {.default_text = nullptr}, nullptr, nullptr, 0};
         Symbol* const symbols[] = {&odd};
         set_initial_values(symbols);
         return 1;
       }},
  };
  for (const auto& c : cases) {
    const kittest::Run run = run_in_child({}, "100ms snap @/report\n+100ms key Esc\n", [&c] {
      start_screen();
      try {
        return c.raise();
      } catch (const FatalEnd&) {
        return abort_flag ? 0 : 2;
      }
    });
    EXPECT_EQ(run.exit_code, 0) << c.module;
    const std::string prefix = std::string("Internal Error: ") + c.module + ", Line #";
    bool shown = false;
    for (const std::string& line : snap(run, "report").screen) shown = shown || line.find(prefix) != std::string::npos;
    EXPECT_TRUE(shown) << prefix;
  }
}

}  // namespace
