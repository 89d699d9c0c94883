// dcmotorkey: R and L switch the DC motor's two lines, any other key puts
// it off; after Esc the program still waits for one more key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;
using Outs = std::vector<std::string>;

TEST(Dcmotorkey, EachKeySetsTheMotorAndItsLine) {
  struct Case {
    const char* key;
    Outs outs;
    const char* text;
  };
  const Case cases[] = {
      {"R", {"0001"}, "Turn right motor "},
      {"r", {"0001"}, "Turn right motor "},
      {"L", {"0002"}, "Turn left  motor "},
      {"l", {"0002"}, "Turn left  motor "},
      {"Enter", {"0000"}, "  Turn off motor   "},
      {"x", {"0000"}, "  Turn off motor   "},
      {"F1", {"0000", "0000"}, "  Turn off motor   "},  // two codes, two keys
  };
  for (const Case& c : cases) {
    const auto run = run_kit("dcmotorkey", std::string("0 key ") + c.key + "\n", {"--until", "100"});
    EXPECT_EQ(run.exit_code, 124) << c.key;
    EXPECT_EQ(run.outs(), c.outs) << c.key;
    EXPECT_EQ(run.text_at(7, 7, static_cast<int>(std::string(c.text).size())), c.text) << c.key;
  }
}

TEST(Dcmotorkey, EscPutsTheMotorOffThenOneMoreKeyEnds) {
  const auto menu = run_kit("dcmotorkey", "0 key R\n100 key Esc\n", {"--until", "10s"});
  EXPECT_EQ(menu.exit_code, 124);  // still waiting after Esc
  EXPECT_EQ(menu.outs(), (Outs{"0001", "0000"}));
  EXPECT_EQ(menu.text_at(1, 1, 31), std::string(30, '*') + " ");
  EXPECT_EQ(menu.text_at(1, 2, 28), "Press L for trun left moter ");
  EXPECT_EQ(menu.text_at(1, 4, 27), "Press Enter for stop moter ");
  EXPECT_EQ(menu.text_at(1, 5, 26), "Press Esc for Exit Program");
  EXPECT_EQ(menu.text_at(1, 6, 30), std::string(30, '*'));
  EXPECT_EQ(menu.text_at(7, 7, 19), "  Turn off motor   ");

  const auto run = run_kit("dcmotorkey", "0 key R\n100 key Esc\n200 key l\n");
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.outs(), (Outs{"0001", "0000"}));  // the last key only ends it
  EXPECT_NEAR(run.log.back().time_ms, 200, 1);
}
