// winswcheck in its console window: the title line, all outputs on, one
// key; then the window stays open, marked inactive, until it is closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports/board_store.h"
#include "support/kit_run.h"

using kittest::run_kit;

TEST(Winswcheck, AKeyEndsTheProgramAndTheWindowStaysOpenInactive) {
  for (const char* key : {"x", "Esc", "F1"}) {  // F1 comes as two codes: the first ends it
    const auto run = run_kit("winswcheck", std::string("100 key ") + key + "\n", {"--until", "10s"});
    EXPECT_EQ(run.exit_code, 124) << key;
    EXPECT_EQ(run.outs(), std::vector<std::string>{"00ff"}) << key;
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back().word, "stop");  // never closed in a headless run
    EXPECT_NEAR(run.log.back().time_ms, 10000, 1);
    EXPECT_EQ(run.text_at(1, 1, 21), "Program Check Switch ");
    EXPECT_EQ(run.text_at(1, 2, 22), "winswcheck [Inactive] ") << key;
  }
}

TEST(Winswcheck, ScriptStopClosesTheInactiveWindowAndFurtherKeysDoNothing) {
  const auto run = run_kit("winswcheck", "100 key x\n200 key y\n300 key Enter\n5s stop\n");
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(run.log.back().word, "stop");
  EXPECT_NEAR(run.log.back().time_ms, 5000, 1);
  EXPECT_EQ(run.text_at(1, 2, 21), "winswcheck [Inactive]");
  EXPECT_EQ(run.text_at(1, 3, 10), std::string(10, ' '));
}

TEST(Winswcheck, WaitsForTheKeyWithTheOutputsOn) {
  const auto run = run_kit("winswcheck", "", {"--until", "10s"});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(run.outs(), std::vector<std::string>{"00ff"});
  EXPECT_EQ(run.text_at(1, 2, 21), std::string(21, ' '));  // not ended: not inactive
}

TEST(Winswcheck, OutputsStayOnAfterTheWindowIsGone) {
  const auto board = testing::TempDir() + "winswcheck-board";
  const auto run = run_kit("winswcheck", "0 key x\n1s stop\n", {"--board", "sim:" + board});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(kitpc::BoardStore(board).snapshot().data, 0xFF);
}
