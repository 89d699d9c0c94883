// File rules against padded names, conditions, and the four checks on
// small disks of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "description.h"
#include "description_machine.h"
#include "symstr.h"
#include "verdir.h"

namespace {

using namespace desctest;

// Runs the file-rule matcher, the description conditions and the disk checks against small drive
// directories that the tests fill themselves. A literal node carries text into a Condition or a
// Check, and the tests compare the boolean that comes back, and for some checks also what was left
// on the drive. The drives, the current drive, the source and destination letters, the plan entry
// and the symbol values are state shared between tests. A test that uses drives therefore starts
// with fresh_drives(), and the fixture also puts the symbols back before and after each test.
constexpr SymNode literal(const char* text) { return {SymKind::literal, {.literal = text}, nullptr}; }

// A question mark takes one character, a padding blank included, but a blank in the pattern takes
// only a blank: "STAT    .H  " fails on "STATS   .H  " at the fifth character. The two INSTALL
// rows of unequal length check from either side that neither string may run out first.
TEST(RuleMatching, PaddedNamesMatchCharacterByCharacterAndEndTogether) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"????????.H  ", "STDIO   .H  ", true},
      {"????????.H  ", "STDIO   .HPP", false},
      {"????????.???", "STDIO   .HPP", true},
      {"INSTALL .EXE", "INSTALL .EXE", true},
      {"INSTALL .EXE", "INSTALL .EX", false},
      {"INSTALL .EX", "INSTALL .EXE", false},
      {"STAT    .H  ", "STATS   .H  ", false},
      {"AFTER", "AFTER", true},
      {"AFTER", "BEFORE", false},
      {"BEFORE", "BEFORE", true},
      {"????????.???", "AFTER", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rule_matches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(DescriptionConditions, EqualityIsExactAndAndOrLookNoFurtherThanNeeded) {
  fresh_drives();
  // These are static because a constexpr Condition can hold only addresses of objects with static
  // storage.
  static constexpr SymNode yes = literal("Yes "), yes_unpadded = literal("Yes"), no = literal("No  ");
  static constexpr Condition holds{ConditionKind::equal, {.text = &yes}, {.text = &yes}};
  static constexpr Condition fails{ConditionKind::equal, {.text = &yes}, {.text = &no}};
  // Trailing blanks count: "Yes " and "Yes" are different texts.
  static constexpr Condition unpadded{ConditionKind::equal, {.text = &yes}, {.text = &yes_unpadded}};
  // Never looked at: its kind would be a fatal report.
  static constexpr Condition broken{static_cast<ConditionKind>(9), {.condition = nullptr}, {.condition = nullptr}};
  // The left side already decides the answer here and in either_holds, so reaching the broken
  // right side would show as a fatal report.
  static constexpr Condition both_fail{ConditionKind::both, {.condition = &fails}, {.condition = &broken}};
  // The right side is null, and a missing condition holds, as the first row of the table below
  // also expects.
  static constexpr Condition both_hold{ConditionKind::both, {.condition = &holds}, {.condition = nullptr}};
  static constexpr Condition either_holds{ConditionKind::either, {.condition = &holds}, {.condition = &broken}};
  static constexpr Condition either_fails{ConditionKind::either, {.condition = &fails}, {.condition = &fails}};
  static constexpr Condition negated{ConditionKind::negation, {.condition = &fails}, {.condition = nullptr}};
  static constexpr Condition on_floppy{ConditionKind::floppy_disk, {.condition = nullptr}, {.condition = nullptr}};
  static constexpr Condition on_fixed{ConditionKind::fixed_disk, {.condition = nullptr}, {.condition = nullptr}};
  const struct {
    const Condition* condition;
    bool holds;
  } cases[] = {
      {nullptr, true},    {&holds, true},        {&fails, false},        {&unpadded, false}, {&both_fail, false},
      {&both_hold, true}, {&either_holds, true}, {&either_fails, false}, {&negated, true},
  };
  for (const auto& c : cases) EXPECT_EQ(condition_holds(c.condition), c.holds);

  // With no current plan entry neither disk condition holds, so one can't be taken as the negation
  // of the other.
  const struct {
    const PlanEntry* entry;
    bool floppy, fixed;
  } entries[] = {{nullptr, false, false}, {&floppy_plan[1], true, false}, {&hard_disk_plan[0], false, true}};
  for (const auto& e : entries) {
    current_plan_entry = e.entry;
    EXPECT_EQ(condition_holds(&on_floppy), e.floppy);
    EXPECT_EQ(condition_holds(&on_fixed), e.fixed);
  }
  // The plan entry is global; left set, it would still point at the hard-disk entry when a later
  // test runs.
  current_plan_entry = nullptr;
}

// Starts each test with fresh drives, symbols at their initial values, source A: and destination
// C:. The symbols are reset again afterwards because a test may assign to one, as the path-symbol
// test does with ProductDir. A recovery depth other than -1 at the end means a check did not
// unwind what it had set up, and fails the test.
class DescriptionChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_drives();
    set_initial_values(description_symbols);
    source_drive = 'A';
    destination_drive = 'C';
  }
  void TearDown() override {
    set_initial_values(description_symbols);
    EXPECT_EQ(recovery_depth(), -1);
  }
  // Wraps the text in a node and a Check that live only for this call. The text may be null for
  // empty_disk, which goes by destination_drive instead.
  static bool passes(CheckKind kind, const char* text, const Condition* condition = nullptr) {
    const SymNode node = literal(text);
    const Check check{kind, &node, condition};
    return check_passes(&check);
  }
};

TEST_F(DescriptionChecks, TheVolumeLabelOfTheCurrentDiskIsItsNameWithoutTheDot) {
  unsigned drives = 0;
  // DOS numbers drives from 1 here, so this makes A: current; the label check is given no drive of
  // its own.
  _dos_setdrive(1, &drives);
  EXPECT_FALSE(passes(CheckKind::volume_label, "")) << "no label";
  put_file('A', "README.TXT");
  // The host file .volume stands for the label. Eleven characters fill both parts of an 8.3 name,
  // so DOS reports this one as VEXELCDI.SK1 and the dot has to go before comparing. DISK1 below
  // fits in the first part.
  put_file('A', ".volume", "VEXELCDISK1\n");
  EXPECT_TRUE(passes(CheckKind::volume_label, "VEXELCDISK1"));
  EXPECT_FALSE(passes(CheckKind::volume_label, "VEXELCDISK2"));
  put_file('A', ".volume", "DISK1\n");
  EXPECT_TRUE(passes(CheckKind::volume_label, "DISK1"));
  EXPECT_FALSE(passes(CheckKind::volume_label, "disk1")) << "the comparison is exact";
}

TEST_F(DescriptionChecks, AnEmptyDiskHoldsNoNormalFile) {
  destination_drive = 'B';
  EXPECT_TRUE(passes(CheckKind::empty_disk, nullptr));
  put_file('B', ".volume", "WORK1\n");
  std::filesystem::create_directories(drive_dir('B') / "INCLUDE");
  EXPECT_TRUE(passes(CheckKind::empty_disk, nullptr)) << "a label and a directory are no files";
  put_file('B', "INCLUDE/STDIO.H");
  EXPECT_TRUE(passes(CheckKind::empty_disk, nullptr)) << "only the root is looked at";
  put_file('B', "ZQ.EXE");
  EXPECT_FALSE(passes(CheckKind::empty_disk, nullptr));
  destination_drive = 'Q';
  EXPECT_FALSE(passes(CheckKind::empty_disk, nullptr)) << "no such drive is no empty disk";
}

TEST_F(DescriptionChecks, AFileExistsWhenItOpensForReadingAndIsNoDevice) {
  put_file('A', "INSTALL.EXE");
  put_file('C', "ZQ/ZQ.EXE");
  // DOS finds NUL and CON in any directory, so a successful open alone doesn't prove there is a
  // file. The other failing rows are a missing file, a directory and a drive that doesn't exist.
  const struct {
    const char* path;
    bool passes;
  } cases[] = {
      {"A:\\INSTALL.EXE", true}, {"a:\\install.exe", true}, {"A:\\ZQC.EXE", false}, {"C:\\ZQ\\ZQ.EXE", true},
      {"C:\\ZQ", false},         {"A:\\NUL", false},        {"C:\\ZQ\\CON", false}, {"Q:\\INSTALL.EXE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(passes(CheckKind::file_exists, c.path), c.passes) << c.path;

  // The source disks are known by a plain name in the current directory.
  unsigned drives = 0;
  _dos_setdrive(1, &drives);
  EXPECT_TRUE(check_passes(source_disks[0].identity));
  EXPECT_FALSE(check_passes(source_disks[1].identity));
}

TEST_F(DescriptionChecks, CanCreateMakesTheMissingDirectoriesAndLeavesNoFileBehind) {
  // The check has a lasting side effect: the directories it makes on the way stay, and only the
  // trial file is removed.
  EXPECT_TRUE(passes(CheckKind::can_create, "C:\\NEW\\DEEP\\DUMMY.DMY"));
  EXPECT_TRUE(std::filesystem::is_directory(drive_dir('C') / "NEW" / "DEEP"));
  EXPECT_FALSE(std::filesystem::exists(drive_dir('C') / "NEW" / "DEEP" / "DUMMY.DMY"));

  put_file('C', "NEW/DUMMY.DMY", "kept");
  EXPECT_TRUE(passes(CheckKind::can_create, "C:\\NEW\\DUMMY.DMY")) << "directories already there are passed over";
  EXPECT_EQ(read_host(drive_dir('C') / "NEW" / "DUMMY.DMY"), "kept") << "a file already there stays as it was";
  EXPECT_FALSE(passes(CheckKind::can_create, "C:\\NEW\\DUMMY.DMY\\X.DMY")) << "a file stands in the way";
  EXPECT_FALSE(passes(CheckKind::can_create, "Q:\\ZQ\\DUMMY.DMY"));
}

TEST_F(DescriptionChecks, TheSourceFloppyIsNeverADestination) {
  source_drive = 'A';
  EXPECT_FALSE(passes(CheckKind::can_create, "A:\\ZQ\\DUMMY.DMY"));
  EXPECT_FALSE(passes(CheckKind::can_create, "a:\\ZQ\\DUMMY.DMY"));
  // The refusal has to come before any directory is made, or ZQ would be left on the source disk.
  EXPECT_TRUE(std::filesystem::is_empty(drive_dir('A'))) << "nothing was made on it";
  EXPECT_TRUE(passes(CheckKind::can_create, "B:\\ZQ\\DUMMY.DMY")) << "the other floppy is";
  source_drive = 'C';
  EXPECT_TRUE(passes(CheckKind::can_create, "A:\\ZQ\\DUMMY.DMY")) << "a floppy is a destination for a hard-disk source";
}

TEST_F(DescriptionChecks, ACheckWhoseConditionFailsPassesWithoutTesting) {
  static constexpr SymNode a = literal("A"), b = literal("B");
  static constexpr Condition never{ConditionKind::equal, {.text = &a}, {.text = &b}};
  // The file is missing, so the pass can come only from the condition, which compares "A" with
  // "B".
  EXPECT_TRUE(passes(CheckKind::file_exists, "A:\\MISSING.EXE", &never));
  EXPECT_TRUE(check_passes(nullptr));
}

TEST_F(DescriptionChecks, ThePathSymbolsChecksAcceptTheirDefaultsAndTheOldDirectoryNeedsZqExe) {
  // These checks also create what they test: afterwards C:\ZQ\LIB exists. C:\ZQ still has no
  // ZQ.EXE, which is why the old directory's check fails until the file is put there.
  EXPECT_TRUE(check_passes(ProductDir.check));
  EXPECT_TRUE(check_passes(LibraryDir.check));
  EXPECT_TRUE(std::filesystem::is_directory(drive_dir('C') / "ZQ" / "LIB"));
  EXPECT_EQ(expand(ProductDir.error_text), "Invalid directory name or format.");

  EXPECT_FALSE(check_passes(OldProductDir.check));
  EXPECT_EQ(expand(OldProductDir.error_text), "Directory does not contain a ZQ.EXE file.");
  put_file('C', "ZQ/ZQ.EXE");
  EXPECT_TRUE(check_passes(OldProductDir.check));

  // DOS cuts each part of a name to 8.3, as DOS 3.3 does, and refuses a
  // character no name may hold.
  ProductDir.value = "C:\\ABCDEFGHIJ.TOOLONG";
  EXPECT_TRUE(check_passes(ProductDir.check));
  EXPECT_TRUE(std::filesystem::is_directory(drive_dir('C') / "ABCDEFGH.TOO"));
  ProductDir.value = "C:\\BAD|NAME";
  EXPECT_FALSE(check_passes(ProductDir.check)) << "DOS refuses the name";
}

TEST(DescriptionDirectories, EveryComponentBeforeTheLastIsMadeInTurn) {
  fresh_drives();
  make_directories("C:\\ONE\\TWO\\THREE\\FILE.TXT");
  EXPECT_TRUE(std::filesystem::is_directory(drive_dir('C') / "ONE" / "TWO" / "THREE"));
  EXPECT_FALSE(std::filesystem::exists(drive_dir('C') / "ONE" / "TWO" / "THREE" / "FILE.TXT"));
  // The doubled backslash adds no component, and the trailing one leaves an empty last part, so
  // SOLO counts as a directory to be made.
  make_directories("D:\\\\SOLO\\");
  EXPECT_TRUE(std::filesystem::is_directory(drive_dir('D') / "SOLO"));
  EXPECT_EQ(recovery_depth(), -1);
}

}  // namespace
