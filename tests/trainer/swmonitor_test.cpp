// swmonitor and swmonitorb: the status byte shown as a signed number, read
// without a pause until a key; swmonitor names the idle byte 0x7E.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;

namespace {
struct Case {
  const char* what;
  std::vector<std::string> options;
  const char* script;
  const char* swmonitor;   // at 33,13
  const char* swmonitorb;  // at 35,12
};

const Case cases[] = {
    {"as written: swmonitor for 7E, swmonitorb for neither", {}, "", "NO press switch  ", "Data switch = 127 "},
    {"idle 7F", {"--idle", "7F"}, "", "Data switch = 127 ", "Data switch = 127 "},
    {"idle 7E", {"--idle", "7E"}, "", "NO press switch  ", "Data switch = 126 "},
    {"SW1 on idle 7E", {"--idle", "7E"}, "0 sw 1 down\n", "Data switch = -002 ", "Data switch = -002 "},
    {"SW1 on idle 7F", {"--idle", "7F"}, "0 sw 1 down\n", "Data switch = -001 ", "Data switch = -001 "},
    {"byte 0xFE", {}, "0 status 0xFE\n", "Data switch = -002 ", "Data switch = -002 "},
    {"byte 0x7E", {}, "0 status 0xFE\n5 status 0x7E\n", "NO press switch  ", "Data switch = 126 "},
    {"SW0 on idle 7E", {"--idle", "7E"}, "0 sw 0 down\n", "Data switch = 062 ", "Data switch = 062 "},
};
}  // namespace

TEST(Swmonitor, ShowsTheSignedStatusByte) {
  for (const Case& c : cases) {
    const auto run = run_kit("swmonitor", std::string(c.script) + "10 key x\n", c.options);
    ASSERT_EQ(run.exit_code, 0) << c.what << run.stderr_text;
    EXPECT_EQ(run.text_at(33, 13, static_cast<int>(std::string(c.swmonitor).size())), c.swmonitor) << c.what;
    EXPECT_EQ(run.text_at(30, 11, 20), "Program Check Switch");
    EXPECT_TRUE(run.outs().empty());
    EXPECT_NEAR(run.log.back().time_ms, 10, 1) << c.what;  // the key is read at once
  }
}

TEST(Swmonitorb, ShowsTheSignedStatusByteWithoutAnIdleText) {
  for (const Case& c : cases) {
    const auto run = run_kit("swmonitorb", std::string(c.script) + "10 key x\n", c.options);
    ASSERT_EQ(run.exit_code, 0) << c.what << run.stderr_text;
    EXPECT_EQ(run.text_at(35, 12, static_cast<int>(std::string(c.swmonitorb).size())), c.swmonitorb) << c.what;
    EXPECT_EQ(run.text_at(1, 1, 21), "Program Check Switch ");
    EXPECT_TRUE(run.outs().empty());
    EXPECT_NEAR(run.log.back().time_ms, 10, 1) << c.what;
  }
}

TEST(Swmonitor, IdleTextLeavesTheEndOfALongerNumber) {
  // "NO press switch  " is two characters shorter than "Data switch = -016 ".
  const auto run = run_kit("swmonitor", "0 status 0xF0\n5 status 0x7E\n10 key x\n");
  EXPECT_EQ(run.text_at(33, 13, 19), "NO press switch  6 ");
}
