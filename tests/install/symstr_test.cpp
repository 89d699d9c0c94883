// Symbolic texts as the installer expands them, paths as it normalises
// them, and the symbols' values.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "description.h"
#include "description_machine.h"
#include "symstr.h"

namespace {

using namespace desctest;

// A node holds one piece and a pointer to the next, so a chain is built from its tail: the later
// piece has to exist before the earlier one can point to it.
constexpr SymNode literal(const char* text, SymText next = nullptr) {
  return {SymKind::literal, {.literal = text}, next};
}

// The path normalised, or none when normalising it unwound.
std::optional<std::string> normalised(const std::string& path) {
  std::string result;
  // The flag from comes_through decides, not the string: result is still empty after an unwind,
  // and an empty string alone would not tell that apart from a path.
  if (!comes_through([&] { result = normalise_path(path); })) return std::nullopt;
  return result;
}

TEST(SymbolicText, PathSymbolsFollowTheirDefaultsUntilTheUserEditsOne) {
  fresh_drives();
  set_initial_values(description_symbols);
  destination_drive = 'C';
  // The rows hold references, so the second loop reads the same symbols after the edit; copies
  // would still give the texts from before it.
  const struct {
    const Symbol& symbol;
    const char* before;
    const char* after;  // once ProductDir is D:\TOOLS
  } cases[] = {
      {ProductDir, "C:\\ZQ", "D:\\TOOLS"},
      {LibraryDir, "C:\\ZQ\\LIB", "D:\\TOOLS\\LIB"},
      {HeaderDir, "C:\\ZQ\\INCLUDE", "D:\\TOOLS\\INCLUDE"},
      {PlxDir, "C:\\ZQ", "D:\\TOOLS"},
      {ExamplesDir, "C:\\ZQ", "D:\\TOOLS"},
      {OldProductDir, "C:\\ZQ", "C:\\ZQ"},
      {OldLibraryDir, "C:\\ZQ\\LIB", "C:\\ZQ\\LIB"},
      {OldHeaderDir, "C:\\ZQ\\INCLUDE", "C:\\ZQ\\INCLUDE"},
  };
  for (const auto& c : cases) EXPECT_EQ(symbol_text(c.symbol), c.before);
  EXPECT_EQ(expand(hard_disk_menu.items[2].text), " Library Subdirectory:         C:\\ZQ\\LIB");

  // Only ProductDir gets a value. LibraryDir still has none, so its default is expanded again on
  // the next call and gives D:\TOOLS\LIB, while the Old symbols stay at C:\ZQ.
  ProductDir.value = normalise_path("D:\\TOOLS");  // what the path editor stores for d:\tools
  for (const auto& c : cases) EXPECT_EQ(symbol_text(c.symbol), c.after);
  EXPECT_EQ(expand(hard_disk_menu.items[2].text), " Library Subdirectory:         D:\\TOOLS\\LIB");

  // The reset drops the edited ProductDir, otherwise LibraryDir would stay under D:\TOOLS. The
  // drive changes after the reset and still counts, because the default is expanded when the text
  // is asked for.
  set_initial_values(description_symbols);
  destination_drive = 'D';
  EXPECT_EQ(symbol_text(LibraryDir), "D:\\ZQ\\LIB") << "the defaults follow the destination drive";
  destination_drive = 'C';
}

TEST(SymbolicText, PiecesJoinWithOneBackslashWhenTheSeparatorSwitchIsOn) {
  fresh_drives();
  destination_drive = 'B';
  source_drive = 'A';
  source_file_path = "A:\\SUB\\STDIO.H";

  // Static storage makes the address of b a constant, which the constexpr node ab needs for its
  // link.
  static constexpr SymNode b = literal("B"), ab = literal("A", &b);
  static constexpr SymNode doubled_tail = literal("\\B\\\\"), doubled = literal("C:\\\\A\\", &doubled_tail);
  static constexpr SymNode zq = literal("\\ZQ");
  const SymNode destination{SymKind::destination_root, {.literal = nullptr}, &zq};
  const SymNode source_root{SymKind::source_root, {.literal = nullptr}, nullptr};
  const SymNode source{SymKind::source_file, {.literal = nullptr}, nullptr};
  // A file_part node takes its input from another text through .text, not from a string. The
  // result begins with a backslash even where the input has none, as with STDIO.H alone.
  const SymNode name_of_source{SymKind::file_part, {.text = &source}, nullptr};
  static constexpr SymNode bare = literal("STDIO.H"), drive_and_name = literal("A:STDIO.H");
  const SymNode name_of_bare{SymKind::file_part, {.text = &bare}, nullptr};
  const SymNode name_after_colon{SymKind::file_part, {.text = &drive_and_name}, nullptr};
  static constexpr SymNode help_file = literal("HELP.ZQH"), help_dir = literal("C:\\ZQ\\", &help_file),
                           option_letter = literal("/F", &help_dir);
  // The inner text joins to /FC:\ZQ\HELP.ZQH; the result drops the /F and starts at the C before
  // the colon.
  const SymNode full{SymKind::full_path, {.text = &option_letter}, nullptr};

  const struct {
    SymText text;
    bool separators;
    const char* expected;
  } cases[] = {
      {nullptr, false, ""},
      {&ab, false, "AB"},
      {&ab, true, "A\\B"},
      {&doubled, false, "C:\\A\\B\\"},
      {&doubled, true, "C:\\A\\B\\"},
      {&destination, false, "B:\\ZQ"},
      {&destination, true, "B:\\ZQ"},
      {&source_root, false, "A:\\"},
      {&source, false, "A:\\SUB\\STDIO.H"},
      {&name_of_source, false, "\\STDIO.H"},
      {&name_of_bare, false, "\\STDIO.H"},
      {&name_after_colon, false, "\\STDIO.H"},
      {&full, false, "C:\\ZQ\\HELP.ZQH"},  // from the drive letter on, as a path
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text, c.separators), c.expected) << c.expected;
  // The drive is shared state that outlasts this test, so it goes back to C.
  destination_drive = 'C';
}

TEST(SymbolicText, ADefaultWithDoubledAndTrailingBackslashesComesOutClean) {
  fresh_drives();
  destination_drive = 'C';
  // Joined, these give \TOOLS\\BIN\. Unlike expand above, symbol_text on a path symbol also drops
  // the backslash at the end.
  static constexpr SymNode bin = literal("BIN\\"), tools = literal("\\TOOLS\\\\", &bin);
  const SymNode root{SymKind::destination_root, {.literal = nullptr}, &tools};
  // With no value set, the symbol's text has to come from default_text.
  const Symbol tools_dir{SymbolKind::path, std::nullopt, {.default_text = &root}, nullptr, nullptr, 0};
  EXPECT_EQ(symbol_text(tools_dir), "C:\\TOOLS\\BIN");
}

TEST(PathNormalisation, AbsoluteSingleBackslashesAndComponentLimitsOnMiddleComponents) {
  fresh_drives();
  destination_drive = 'C';
  // The file is there so that its directories exist for the change of directory below.
  put_file('C', "WORK/SUB/KEEP");
  // The relative rows for C: build on this directory, so the test stops here if the change fails.
  // D: is left at its root, hence D:\LIB for D:LIB.
  ASSERT_EQ(_dos_chdir("C:\\WORK\\SUB"), 0u);
  const struct {
    const char* typed;
    const char* expected;  // null: unwinds
  } cases[] = {
      {"C:\\ZQ", "C:\\ZQ"},
      {"C:\\ZQ\\", "C:\\ZQ"},
      {"C:\\\\ZQ\\\\LIB\\\\", "C:\\ZQ\\LIB"},
      {" C:\\ Z Q\t\\LIB ", "C:\\ZQ\\LIB"},
      {"C:\\", "C:\\"},
      {"C:\\\\", "C:\\"},
      {"\\", "C:\\"},
      {"\\ZQ", "C:\\ZQ"},
      {"D:\\", "D:\\"},
      // Relative directories start from their drive's current directory.
      {"TOOLS", "C:\\WORK\\SUB\\TOOLS"},
      {"C:TOOLS\\BIN\\", "C:\\WORK\\SUB\\TOOLS\\BIN"},
      {"", "C:\\WORK\\SUB"},
      {"C:", "C:\\WORK\\SUB"},
      {"D:LIB", "D:\\LIB"},
      {"Q:LIB", nullptr},  // no such drive: its directory cannot be read
      // Every component but the last: 9 characters, or 9 and 3 around a dot.
      {"C:\\ABCDEFGHI\\X", "C:\\ABCDEFGHI\\X"},
      {"C:\\ABCDEFGHIJ\\X", nullptr},
      {"C:\\X\\ABCDEFGHIJ", "C:\\X\\ABCDEFGHIJ"},
      {"C:\\ABCDEFGHI.ABC\\X", "C:\\ABCDEFGHI.ABC\\X"},
      {"C:\\NAME.TOOL\\X", nullptr},
      {"C:\\X\\NAME.TOOL", "C:\\X\\NAME.TOOL"},
      {"C:\\ABCDEFGHIJ.A\\X", nullptr},
      {"ABCDEFGHIJ\\X", nullptr},
      {"C:\\WORK\\ABCDEFGHIJK\\", "C:\\WORK\\ABCDEFGHIJK"},  // the trailing backslash goes first
  };
  for (const auto& c : cases) {
    const std::optional<std::string> result = normalised(c.typed);
    // The null test comes first because a std::string must not be built from a null pointer.
    // Comparing optionals lets an unexpected unwind fail its row without reading a missing value.
    if (c.expected) EXPECT_EQ(result, std::optional<std::string>(c.expected)) << '"' << c.typed << '"';
    else EXPECT_EQ(result, std::nullopt) << '"' << c.typed << '"';
  }
  // Several rows unwound, and none of them may leave a recovery level behind.
  EXPECT_EQ(recovery_depth(), -1);
}

TEST(DescriptionSymbols, CyclesAndPickListsStartAtTheirFirstOptionAndPathsWithoutValue) {
  fresh_drives();
  // An old value gives the reset something to clear; without it the check on ProductDir could pass
  // even if paths were left alone.
  ProductDir.value = "D:\\OLD";
  set_initial_values(description_symbols);
  EXPECT_FALSE(ProductDir.value.has_value());
  EXPECT_FALSE(OldExamplesDir.value.has_value());
  EXPECT_EQ(MemoryModel.value, "Small");
  // Option texts carry their padding blanks, and the comparison counts them: "Yes " and "No  " are
  // both four wide.
  EXPECT_EQ(FloatingPoint.value, "Emulation   ");
  EXPECT_EQ(UnpackExamples.value, "Yes ");
  EXPECT_EQ(InstallHuge.value, "Yes ");
  EXPECT_EQ(InstallTiny.option_index, 0);

  // Options count from 0, so 1 picks the second. The call has to change value and option_index
  // together.
  select_option(UnpackExamples, 1);
  EXPECT_EQ(UnpackExamples.value, "No  ");
  EXPECT_EQ(UnpackExamples.option_index, 1);
  select_option(MemoryModel, 5);
  EXPECT_EQ(symbol_text(MemoryModel), "Huge");
  EXPECT_EQ(expand(floppy_menu.items[0].text), " Memory model to install: Huge");
  // Resetting after a selection shows that the first option comes back, not just that it was there
  // at the start.
  set_initial_values(description_symbols);
  EXPECT_EQ(UnpackExamples.value, "Yes ");
}

}  // namespace
