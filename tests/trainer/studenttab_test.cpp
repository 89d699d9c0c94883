// studenttab: five faculties of four counts each, and each faculty's total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;

namespace {
// One faculty's answers: its name and its four counts, as typed.
struct Faculty {
  std::string name;
  std::vector<std::string> counts;
};

std::string answers(const std::vector<Faculty>& faculties) {
  std::string script;
  auto line = [&](const std::string& text) {
    if (!text.empty()) script += "+10ms type " + text + "\n";
    script += "+10ms key Enter\n";
  };
  for (const Faculty& f : faculties) {
    line(f.name);
    for (const std::string& c : f.counts) line(c);
  }
  return script;
}

const Faculty plain = {"Arts", {"1", "2", "3", "4"}};

// The screen lines without their trailing blanks.
std::vector<std::string> lines(const kittest::Run& run) {
  std::vector<std::string> out;
  for (std::string l : run.screen) out.push_back(l.erase(l.find_last_not_of(' ') + 1));
  return out;
}
}  // namespace

TEST(Studenttab, PrintsEachFacultysTotal) {
  const auto run = run_kit(
      "studenttab", answers({plain, plain, plain, plain, {"Science", {"10", "20", "30", "40"}}}) + "+10ms key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const auto l = lines(run);
  EXPECT_EQ(l[18], "FACLTy: Science");
  EXPECT_EQ(l[19], "student[4][0] = 10");
  EXPECT_EQ(l[22], "student[4][3] = 40");
  EXPECT_EQ(l[23], "Science students= 100");
  EXPECT_EQ(l[17], "Arts students= 10");
}

TEST(Studenttab, CountsConvertAsAtolDoes) {
  struct Case {
    Faculty faculty;
    const char* total;
  };
  const Case cases[] = {
      {{"Law", {"-5", "x", "7", " 12"}}, "Law students= 14"},
      {{"", {"4x", "+3", "", "0"}}, " students= 7"},  // an empty name leaves only the blank
      {{"Max", {"999", "999", "999", "999"}}, "Max students= 3996"},
  };
  for (const Case& c : cases) {
    const auto run = run_kit("studenttab", answers({plain, plain, plain, plain, c.faculty}), {"--until", "100s"});
    EXPECT_EQ(run.exit_code, 124);  // waiting for the last key
    EXPECT_EQ(lines(run)[23], c.total);
  }
}

TEST(Studenttab, LongLinesKeepWhatFitsAndTheNextAnswerIsIntact) {
  const std::string long_name(500, 'A');
  const auto run = run_kit(
      "studenttab", answers({plain, plain, plain, plain, {long_name, {"1234567", std::string(500, '9'), "10", "20"}}}) +
                        "+10ms key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const auto l = lines(run);
  // 19 characters of the name, 3 of each count: 123 + 999 + 10 + 20.
  EXPECT_EQ(l[23], std::string(19, 'A') + " students= 1152");
  EXPECT_EQ(l[22], "student[4][3] = 20");
}
