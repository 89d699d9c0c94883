// The description's plans, read as the installation run reads them: which
// rule a file meets first and what its steps would do, with the texts
// expanded for the symbols' values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description.h"
#include "description_machine.h"
#include "symstr.h"
#include "verdir.h"

namespace {

using namespace desctest;

// What the steps would do, one line each, following the conditions.
void describe(const Step* steps, std::vector<std::string>& out) {
  for (const Step* step = steps; step->opcode != Opcode::end; ++step) {
    // Only the opcodes that take a list of texts use this pointer; conditional and message read
    // another member of arguments.
    const SymText* texts = step->arguments.texts;
    switch (step->opcode) {
      case Opcode::copy: out.push_back("copy " + expand(texts[0]) + " " + expand(texts[1])); break;
      case Opcode::create: out.push_back("create " + expand(texts[0]) + " " + expand(texts[1])); break;
      case Opcode::append: out.push_back("append " + expand(texts[0]) + " " + expand(texts[1])); break;
      case Opcode::execute: {
        std::string line = "execute";
        for (const SymText* text = texts; *text; ++text) line += " " + expand(*text);
        out.push_back(line);
        break;
      }
      case Opcode::call:
        // A routine that is neither delete_file nor rename_file is printed as replace; the second
        // text is null for a call with one file name.
        out.push_back(std::string(step->operand.routine == Routine::delete_file   ? "delete "
                                  : step->operand.routine == Routine::rename_file ? "rename "
                                                                                  : "replace ") +
                      expand(texts[0]) + (texts[1] ? " " + expand(texts[1]) : ""));
        break;
      case Opcode::conditional:
        // The condition is judged now, with the symbols' present values, and a false one adds no
        // line, so a test must set its options before it asks for the rules. Steps under a true
        // one join the same flat list in place.
        if (condition_holds(step->operand.condition)) describe(step->arguments.steps, out);
        break;
      case Opcode::message: out.push_back("message " + expand(step->arguments.text)); break;
      case Opcode::end: break;
    }
  }
}

// What every destination of the plan does with the file of padded name
// `name` on the root of the source drive.
std::vector<std::string> run_rules(const PlanEntry* plan, const std::string& name) {
  // Turns the padded name back into the one on the disk: "STDIO   .H  " becomes STDIO.H, and
  // "README  .   " loses its blanks and then the dot left at the end. Expanding the copy texts
  // depends on the global source_file_path, so it is set before the rules are read.
  std::string host_name = name;
  std::erase(host_name, ' ');
  if (host_name.ends_with('.')) host_name.pop_back();
  source_file_path = "A:\\" + host_name;
  std::vector<std::string> out;
  for (const PlanEntry* entry = plan; entry->kind != PlanKind::end; ++entry)
    for (const FileRule* rule = entry->rules; rule->pattern; ++rule)
      if (rule_matches(rule->pattern, name)) {
        describe(rule->steps, out);
        // Leaves only the loop over the rules, so the first match counts for this destination and
        // the plan's next destination is still tried. With the floppy plan a file is offered to
        // each of the three disks.
        break;
      }
  return out;
}

using Lines = std::vector<std::string>;

class DescriptionPlans : public ::testing::Test {
 protected:
  // Options, directories and drives are globals that outlive a test, so each test starts from the
  // description's initial values, with A: as source and C: as destination.
  void SetUp() override {
    fresh_drives();
    set_initial_values(description_symbols);
    source_drive = 'A';
    destination_drive = 'C';
  }
  void TearDown() override { set_initial_values(description_symbols); }
};

// The order of the rules matters here: STAT.H and TYPES.H go to INCLUDE\SYS while STDIO.H goes to
// INCLUDE, so the rules for single headers must come before the general one. STDIO.HPP shows that
// the header rule does not take a longer extension, as it ends up in the product directory. An
// empty list means that the file stays on the source disk.
TEST_F(DescriptionPlans, TheHardDiskPlanSendsEachFileWhereItsFirstMatchingRuleSays) {
  const struct {
    const char* name;
    Lines steps;
  } cases[] = {
      {"INSTALL .EXE", {}},
      {"UNPACK  .COM", {}},  // examples unpacked: the unpacker stays behind
      {"ZQ      .EXE", {"copy A:\\ZQ.EXE C:\\ZQ\\ZQ.EXE"}},
      {"WHELP   .COM", {"copy A:\\WHELP.COM C:\\ZQ\\WHELP.COM"}},
      {"STAT    .H  ", {"copy A:\\STAT.H C:\\ZQ\\INCLUDE\\SYS\\STAT.H"}},
      {"TYPES   .H  ", {"copy A:\\TYPES.H C:\\ZQ\\INCLUDE\\SYS\\TYPES.H"}},
      {"STDIO   .H  ", {"copy A:\\STDIO.H C:\\ZQ\\INCLUDE\\STDIO.H"}},
      {"STDIO   .HPP", {"copy A:\\STDIO.HPP C:\\ZQ\\STDIO.HPP"}},
      {"Q0S     .OBJ", {"copy A:\\Q0S.OBJ C:\\ZQ\\LIB\\Q0S.OBJ"}},
      {"NUMH    .LIB", {"copy A:\\NUMH.LIB C:\\ZQ\\LIB\\NUMH.LIB"}},
      {"GRAPHICS.LIB", {"copy A:\\GRAPHICS.LIB C:\\ZQ\\LIB\\GRAPHICS.LIB"}},
      {"PLX     .ARC", {"execute UNPACK.COM /r A:\\PLX.ARC C:\\ZQ"}},
      {"ZQSAMPLE.ARC", {"execute UNPACK.COM /r A:\\ZQSAMPLE.ARC C:\\ZQ"}},
      {"HELLO   .C  ", {"copy A:\\HELLO.C C:\\ZQ\\HELLO.C"}},
      {"README  .   ", {"copy A:\\README C:\\ZQ\\README"}},
  };
  for (const auto& c : cases) EXPECT_EQ(run_rules(hard_disk_plan, c.name), c.steps) << c.name;
}

// Choice 1 of an install option leaves that model out, so Q0S.OBJ and Q0L.OBJ give no steps while
// Q0C.OBJ is still copied. Choice 1 of UnpackExamples copies ZQSAMPLE.ARC packed, together with
// UNPACK.COM; PLX.ARC is unpacked as before. The changed HeaderDir also moves the SYS directory
// below it.
TEST_F(DescriptionPlans, MemoryModelsAndUnpackingChooseWhatTheRulesCopy) {
  select_option(InstallSmall, 1);
  select_option(InstallTiny, 1);
  select_option(InstallLarge, 1);
  select_option(UnpackExamples, 1);
  HeaderDir.value = "D:\\INC";
  const struct {
    const char* name;
    Lines steps;
  } cases[] = {
      {"Q0S     .OBJ", {}},
      {"QS      .LIB", {}},
      {"Q0L     .OBJ", {}},
      {"Q0C     .OBJ", {"copy A:\\Q0C.OBJ C:\\ZQ\\LIB\\Q0C.OBJ"}},
      {"UNPACK  .COM", {"copy A:\\UNPACK.COM C:\\ZQ\\UNPACK.COM"}},
      {"ZQSAMPLE.ARC", {"copy A:\\ZQSAMPLE.ARC C:\\ZQ\\ZQSAMPLE.ARC"}},
      {"PLX     .ARC", {"execute UNPACK.COM /r A:\\PLX.ARC C:\\ZQ"}},
      {"TIMEB   .H  ", {"copy A:\\TIMEB.H D:\\INC\\SYS\\TIMEB.H"}},
  };
  for (const auto& c : cases) EXPECT_EQ(run_rules(hard_disk_plan, c.name), c.steps) << c.name;
  select_option(InstallTiny, 0);
  EXPECT_EQ(run_rules(hard_disk_plan, "QS      .LIB"), Lines{"copy A:\\QS.LIB C:\\ZQ\\LIB\\QS.LIB"})
      << "Tiny alone needs the small library";
}

// ProductDir alone is changed, and INCLUDE, LIB and the PATH example in the message follow it. The
// order of the steps matters: JUNK.TMP is created, handed to CFGMOVER.EXE and deleted only
// afterwards.
TEST_F(DescriptionPlans, TheHardDiskPlanEndsWithTheConfigurationTheHandOverAndTheMessage) {
  ProductDir.value = "D:\\TOOLS";
  const Lines steps = run_rules(hard_disk_plan, "AFTER");
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0], "create D:\\TOOLS\\VEXELC.CFG -ID:\\TOOLS\\INCLUDE\r\n-LD:\\TOOLS\\LIB\r\n");
  EXPECT_EQ(steps[1], "execute D:\\TOOLS\\WHELP.COM /FD:\\TOOLS\\ZQHELP.ZQH /W");
  EXPECT_EQ(steps[2],
            "create D:\\TOOLS\\JUNK.TMP D:\\TOOLS\\INCLUDE\r\nD:\\TOOLS\\LIB\r\nD:\\TOOLS\r\ns\r\ne\r\nDone.");
  EXPECT_EQ(steps[3], "execute D:\\TOOLS\\CFGMOVER.EXE D:\\TOOLS\\JUNK.TMP D:\\TOOLS\\ZQ.EXE /os");
  EXPECT_EQ(steps[4], "delete D:\\TOOLS\\JUNK.TMP");
  EXPECT_NE(steps[5].find("is in your CONFIG.SYS file and D:\\TOOLS is in your path.  For example:\n"
                          "  PATH=C:\\BIN;D:\\TOOLS\n           Press any key to continue"),
            std::string::npos)
      << steps[5];
  EXPECT_EQ(run_rules(hard_disk_plan, "BEFORE"), Lines{}) << "no rule acts at the start";
}

// The new ZQ.EXE arrives as ZQ.TMP, so the old one is still there when CFGMOVER.EXE is run with
// both names. Only then does the replace step put ZQ.TMP in the place of ZQ.EXE.
TEST_F(DescriptionPlans, TheUpdatePlanWorksOnTheOldDirectoriesAndReplacesZqExeAtTheEnd) {
  OldProductDir.value = "C:\\VC15";
  EXPECT_EQ(run_rules(update_plan, "ZQ      .EXE"), Lines{"copy A:\\ZQ.EXE C:\\VC15\\ZQ.TMP"});
  EXPECT_EQ(run_rules(update_plan, "ZQC     .EXE"), Lines{"copy A:\\ZQC.EXE C:\\VC15\\ZQC.EXE"});
  EXPECT_EQ(run_rules(update_plan, "STDIO   .H  "), Lines{"copy A:\\STDIO.H C:\\VC15\\INCLUDE\\STDIO.H"});
  EXPECT_EQ(run_rules(update_plan, "INSTALL .EXE"), Lines{});
  const Lines end = run_rules(update_plan, "AFTER");
  ASSERT_EQ(end.size(), 4u);
  EXPECT_EQ(end[0], "execute C:\\VC15\\CFGMOVER.EXE C:\\VC15\\ZQ.EXE C:\\VC15\\ZQ.TMP");
  EXPECT_EQ(end[1], "replace C:\\VC15\\ZQ.TMP C:\\VC15\\ZQ.EXE");
  EXPECT_EQ(end[2], "execute C:\\VC15\\WHELP.COM /FC:\\VC15\\ZQHELP.ZQH /W");
  EXPECT_EQ(end[3].rfind("message You have successfully updated your copy of Vexel C to 2.01.", 0), 0u);
}

// A program that failed, and was skipped, keeps the old ZQ.EXE in place and
// the success messages unsaid, in every plan.
TEST_F(DescriptionPlans, AfterAFailedProgramTheEndStepsThatNeedItAreLeftOut) {
  OldProductDir.value = "C:\\VC15";
  last_program_succeeded = run_complete = false;
  const Lines update_end = run_rules(update_plan, "AFTER");
  // One step fewer than the four of a successful update: the replace is missing, so the line after
  // CFGMOVER.EXE is WHELP.COM.
  ASSERT_EQ(update_end.size(), 3u);
  EXPECT_EQ(update_end[1], "execute C:\\VC15\\WHELP.COM /FC:\\VC15\\ZQHELP.ZQH /W") << "no replace";
  for (const PlanEntry* plan : {hard_disk_plan, update_plan, floppy_plan}) {
    const Lines end = run_rules(plan, "AFTER");
    EXPECT_EQ(end.back().rfind("message The installation is not complete:", 0), 0u) << end.back();
    for (const std::string& line : end) EXPECT_EQ(line.find("success"), std::string::npos) << line;
    for (const std::string& line : end) EXPECT_EQ(line.find("now installed"), std::string::npos) << line;
  }
  // Both flags are globals, so they are set back for the tests that run later in this process.
  last_program_succeeded = run_complete = true;
}

TEST_F(DescriptionPlans, TheFloppyPlanFillsThreeWorkDisksForTheChosenModelAndFloatingPoint) {
  destination_drive = 'B';
  select_option(MemoryModel, 4);    // Large
  select_option(FloatingPoint, 1);  // 8087/80287
  const struct {
    const char* name;
    Lines steps;
  } cases[] = {
      {"ZQ      .EXE", {"copy A:\\ZQ.EXE B:\\ZQ.EXE"}},
      {"CFGMOVER.EXE", {"copy A:\\CFGMOVER.EXE B:\\CFGMOVER.EXE"}},
      {"ZQC     .EXE", {}},
      {"STAT    .H  ", {"copy A:\\STAT.H B:\\INCLUDE\\SYS\\STAT.H"}},
      {"STDIO   .H  ", {"copy A:\\STDIO.H B:\\INCLUDE\\STDIO.H"}},
      {"FPSOFT  .LIB", {}},
      {"FPHARD  .LIB", {"copy A:\\FPHARD.LIB B:\\LIB\\FPHARD.LIB"}},
      {"Q0L     .OBJ", {"copy A:\\Q0L.OBJ B:\\LIB\\Q0L.OBJ"}},
      {"NUML    .LIB", {"copy A:\\NUML.LIB B:\\LIB\\NUML.LIB"}},
      {"QS      .LIB", {}},
      {"Q0S     .OBJ", {}},
      {"GRAPHICS.LIB", {"copy A:\\GRAPHICS.LIB B:\\LIB\\GRAPHICS.LIB"}},
      {"ZQHELP  .ZQH", {"copy A:\\ZQHELP.ZQH B:\\ZQHELP.ZQH"}},
      {"HELLO   .C  ", {"copy A:\\HELLO.C B:\\HELLO.C"}},
  };
  for (const auto& c : cases) EXPECT_EQ(run_rules(floppy_plan, c.name), c.steps) << c.name;

  // The input for CFGMOVER.EXE is built in pieces: one create with the directories, then one
  // append for the model, one for floating point and one with the closing lines. Both JUNK.TMP and
  // CFGMOVER.EXE are deleted once it has run.
  const Lines end = run_rules(floppy_plan, "AFTER");
  ASSERT_EQ(end.size(), 8u);
  EXPECT_EQ(end[0], "create B:\\JUNK.TMP B:\\INCLUDE\r\nB:\\LIB\r\nA:\\\r\n");
  EXPECT_EQ(end[1], "append B:\\JUNK.TMP l\r\n");
  EXPECT_EQ(end[2], "append B:\\JUNK.TMP 8\r\n");
  EXPECT_EQ(end[3], "append B:\\JUNK.TMP s\r\ne\r\nDone.");
  EXPECT_EQ(end[4], "execute B:\\CFGMOVER.EXE B:\\JUNK.TMP B:\\ZQ.EXE /os");
  EXPECT_EQ(end[5], "delete B:\\JUNK.TMP");
  EXPECT_EQ(end[6], "delete B:\\CFGMOVER.EXE");
  EXPECT_EQ(end[7].rfind("message Vexel C is now installed on your floppy disks.", 0), 0u);

  // Tiny has an object file of its own, Q0T.OBJ, but takes the small library QS.LIB, so the small
  // model's Q0S.OBJ must not come along.
  select_option(MemoryModel, 1);  // Tiny
  EXPECT_EQ(run_rules(floppy_plan, "QS      .LIB"), Lines{"copy A:\\QS.LIB B:\\LIB\\QS.LIB"});
  EXPECT_EQ(run_rules(floppy_plan, "Q0T     .OBJ"), Lines{"copy A:\\Q0T.OBJ B:\\LIB\\Q0T.OBJ"});
  EXPECT_EQ(run_rules(floppy_plan, "Q0S     .OBJ"), Lines{});
}

// The indexes fix the places of the entries in the tables, so adding or moving a menu item means
// changing them here. The argument is read as a menu or as a plan according to what the entry
// does.
TEST_F(DescriptionPlans, MenusLeadToTheirSubMenusAndThePlansAndDiskNamesAreThePrompts) {
  EXPECT_EQ(main_menu.items[0].argument.menu, &hard_disk_menu);
  EXPECT_EQ(main_menu.items[1].argument.menu, &update_menu);
  EXPECT_EQ(main_menu.items[2].argument.menu, &floppy_menu);
  EXPECT_EQ(hard_disk_menu.items[6].argument.menu, &memory_model_menu);
  EXPECT_EQ(update_menu.items[6].argument.menu, &memory_model_menu);
  EXPECT_EQ(hard_disk_menu.items[8].argument.plan, hard_disk_plan);
  EXPECT_EQ(update_menu.items[8].argument.plan, update_plan);
  EXPECT_EQ(floppy_menu.items[3].argument.plan, floppy_plan);
  EXPECT_EQ(hard_disk_menu.minimum_width, 70);
  EXPECT_EQ(expand(main_menu.items[2].help),
            "Install Vexel C onto a one- or two-floppy system. You need three blank disks labeled:\n"
            "   Vexel C Work Disk (#1)\n   Libraries Work Disk (#2)\n   Source File Work Disk (#3)");
  EXPECT_EQ(expand(floppy_plan[2].label), "Source File Work Disk (#3)");
  EXPECT_EQ(floppy_plan[3].kind, PlanKind::end);
  EXPECT_STREQ(source_disks[2].name, "HEADER FILES/LIBRARIES");
  EXPECT_EQ(expand(source_disks[1].identity->text), "ZQC.EXE");
  // Every line item has its paragraph; every menu can be left.
  for (const InstallMenu* menu : {&main_menu, &hard_disk_menu, &update_menu, &floppy_menu, &memory_model_menu}) {
    // Set by one matching item and then kept: a key item for Escape (27) whose action goes back to
    // the previous menu.
    bool leaves = false;
    for (const MenuItem& item : menu->items) {
      if (item.kind == ItemKind::line) {
        EXPECT_NE(expand(item.help), "") << expand(item.text);
      }
      leaves = leaves || (item.kind == ItemKind::key && item.key == 27 && item.action == Action::previous);
    }
    EXPECT_TRUE(leaves);
  }
}

}  // namespace
