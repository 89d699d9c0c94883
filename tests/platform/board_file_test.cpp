// The shared board file: the latch outlives a run, two processes share it,
// and a file that is not a board (or a crashed run's leftovers) is taken over.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ports/board_store.h"
#include "support/kit_run.h"

namespace fs = std::filesystem;
using kitpc::BoardState;
using kitpc::BoardStore;

namespace {
fs::path board_path(const char* name) {
  const fs::path p = fs::temp_directory_path() / (std::string("kit-board-test-") + name + std::to_string(getpid()));
  fs::remove(p);
  return p;
}
}  // namespace

TEST(BoardFile, LatchKeepsTheLastPatternBetweenRuns) {
  const fs::path file = board_path("latch");
  auto run = kittest::run_kit("ledswitch", "0 sw 0 down\n100 sw 0 up\n5000 key q\n", {"--board", "sim:" + file.string()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  BoardStore store(file.string());
  EXPECT_EQ(store.snapshot().data, 0x04);  // the third pattern was on when the key came
  EXPECT_EQ(store.snapshot().module, kitpc::Module::leds);
  // The next program finds it there and does not touch it before its first write.
  run = kittest::run_kit("stepswitch", "100 key q\n", {"--board", "sim:" + file.string()});
  EXPECT_EQ(store.snapshot().data, 0x04);
  EXPECT_EQ(store.snapshot().module, kitpc::Module::stepper);
  fs::remove(file);
}

TEST(BoardFile, SwitchesPressedByAnotherProcessReachTheProgram) {
  const fs::path file = board_path("share");
  {
    BoardStore viewer(file.string());
    viewer.update([](BoardState& s) { s.toggled = 0x02; });  // SW1 latched down from a viewer
  }
  const auto run = kittest::run_kit("ledswitch", "2500 key q\n", {"--board", "sim:" + file.string()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.outs(), (std::vector<std::string>{"ff80", "0040"}));
  fs::remove(file);
}

TEST(BoardFile, ConcurrentWritersLoseNothing) {
  const fs::path file = board_path("race");
  constexpr int writes = 2000;
  BoardStore parent(file.string());
  const pid_t child = fork();
  if (child == 0) {
    BoardStore other(file.string());
    for (int n = 0; n < writes; ++n) other.update([](BoardState& s) { kitpc::latch_data(s, 0x01); });
    _exit(0);
  }
  for (int n = 0; n < writes; ++n) parent.update([](BoardState& s) { kitpc::latch_data(s, 0x02); });
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(parent.snapshot().data_writes, 2u * writes);
  fs::remove(file);
}

TEST(BoardFile, AFileThatIsNotABoardIsLaidOutAnew) {
  const fs::path file = board_path("junk");
  std::ofstream(file) << "left behind by something else, or by an older kit";
  BoardStore store(file.string());
  const BoardState s = store.snapshot();
  EXPECT_EQ(s.data, 0);
  EXPECT_EQ(kitpc::status_byte(s), 0x7F);
  // A run that set a fixed status byte and crashed does not leave it to the next run.
  store.update([](BoardState& st) { st.status_override = 0x00; });
  const auto run = kittest::run_kit("ledswitch", "2500 key q\n", {"--board", "sim:" + file.string()});
  EXPECT_TRUE(run.outs().empty());
  fs::remove(file);
}

TEST(BoardFile, IdleBitsStayAsABoardViewSetThemUnlessTheRunAsks) {
  const fs::path file = board_path("idle");
  {
    BoardStore viewer(file.string());
    viewer.update([](BoardState& s) { s.idle_low = 0x06; });  // 7E chosen on a panel
  }
  auto run = kittest::run_kit("swmonitor", "100 key q\n", {"--board", "sim:" + file.string()});
  EXPECT_EQ(run.text_at(33, 13, 17), "NO press switch  ");
  run = kittest::run_kit("swmonitor", "100 key q\n", {"--board", "sim:" + file.string(), "--idle", "7F"});
  EXPECT_EQ(run.text_at(33, 13, 18), "Data switch = 127 ");
  fs::remove(file);
}
