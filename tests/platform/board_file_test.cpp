// The shared board file: the latch outlives a run, two processes share it,
// and a file that is not a board (or a crashed run's leftovers) is taken over.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>

#include "machine/config.h"
#include "ports/board_store.h"
#include "ports/board_watch.h"
#include "ports/motor_coils.h"
#include "ports/sim_board.h"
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
  auto run =
      kittest::run_kit("ledswitch", "0 sw 0 down\n100 sw 0 up\n5000 key q\n", {"--board", "sim:" + file.string()});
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

TEST(BoardFile, ARunDoesNotLeaveItsFixedStatusByteToTheNext) {
  const fs::path file = board_path("fixed");
  {
    BoardStore store(file.string());
    store.update([](BoardState& st) { st.status_override = 0x00; });  // set by a run that crashed
  }
  const auto run = kittest::run_kit("ledswitch", "2500 key q\n", {"--board", "sim:" + file.string()});
  EXPECT_TRUE(run.outs().empty());
  fs::remove(file);
}

static std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BoardFile, WhatIsNotABoardFileOfThisUserIsRefusedAndKept) {
  const fs::path dir = board_path("refuse");
  fs::create_directories(dir);
  const fs::path notes = dir / "notes.txt", link = dir / "link", fifo = dir / "fifo", target = dir / "target";
  std::ofstream(notes) << "notes\n";
  std::ofstream(target) << "precious\n";
  fs::create_symlink(target, link);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& p : {notes, link, fifo, dir}) {
    SCOPED_TRACE(p.string());
    EXPECT_THROW(BoardStore store(p.string()), kitpc::UsageError);
  }
  EXPECT_EQ(contents(notes), "notes\n");
  EXPECT_EQ(contents(target), "precious\n");
  // The same through the kit: one line, exit 2, the file as it was.
  const auto run =
      kittest::kit_command({"--display", "headless", "--board", "sim:" + notes.string(), "--until", "1s", "swmonitor"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("holds something other than a board"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(contents(notes), "notes\n");
  // An empty file is taken: a board is laid out in it.
  const fs::path empty = dir / "empty";
  std::ofstream{empty};
  EXPECT_EQ(BoardStore(empty.string()).snapshot().module, kitpc::Module::leds);
  EXPECT_TRUE(BoardStore::same_file(link.string(), target.string()));
  EXPECT_FALSE(BoardStore::same_file(notes.string(), target.string()));
  EXPECT_TRUE(BoardStore::same_file((dir / "new").string(), (dir / "." / "new").string()));
  fs::remove_all(dir);
}

TEST(BoardFile, AnotherUsersFileOrDirectoryIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files owned by another user";
  constexpr uid_t other = 4321;
  const fs::path dir = board_path("owner");
  fs::create_directories(dir);
  const fs::path planted = dir / "planted";
  { BoardStore store(planted.string()); }  // a valid board file, but another user's
  ASSERT_EQ(chown(planted.c_str(), other, other), 0);
  EXPECT_THROW(BoardStore store(planted.string()), kitpc::UsageError);

  const std::string mine = (dir / ("kit-" + std::to_string(geteuid()))).string();
  // Made private when missing.
  EXPECT_EQ(BoardStore::private_directory(dir.string()), mine);
  struct stat st {};
  ASSERT_EQ(lstat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // Refused: open to others, another user's, a planted link to a directory.
  ASSERT_EQ(chmod(mine.c_str(), 0755), 0);
  EXPECT_THROW(BoardStore::private_directory(dir.string()), kitpc::BoardError);
  ASSERT_EQ(chmod(mine.c_str(), 0700), 0);
  ASSERT_EQ(chown(mine.c_str(), other, other), 0);
  EXPECT_THROW(BoardStore::private_directory(dir.string()), kitpc::BoardError);
  fs::remove(mine);
  fs::create_directories(dir / "elsewhere");
  fs::create_symlink(dir / "elsewhere", mine);
  EXPECT_THROW(BoardStore::private_directory(dir.string()), kitpc::BoardError);
  fs::remove_all(dir);
}

// Writes `bytes` into the board's record in the file at `offset` within it.
static void poke(const fs::path& file, std::size_t offset, const std::vector<unsigned char>& bytes) {
  // The record, rounded up to 8 bytes, lies before the ring of the lines'
  // history and the wake word's 8 bytes.
  const std::size_t ring = kitpc::line_history_length * sizeof(kitpc::LineEdge) + 8;
  const auto record = static_cast<std::size_t>(fs::file_size(file)) - ring - (sizeof(BoardState) + 7) / 8 * 8;
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(record + offset));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(BoardFile, AnOutOfRangeFieldLaysTheRecordOutAnewWithOneLine) {
  struct Damage {
    const char* field;
    std::size_t offset;
    std::vector<unsigned char> bytes;
  };
  const std::vector<Damage> damages = {
      {"module", offsetof(BoardState, module), {0xC8}},
      {"held switches", offsetof(BoardState, held), {0xFF}},
      {"idle bits", offsetof(BoardState, idle_low), {0x55}},
      {"rotor position",
       offsetof(BoardState, model) + offsetof(kitpc::ModelState, rotor_half_steps),
       {0xFE, 0xFF, 0xFF, 0x7F}},
      {"coil phase", offsetof(BoardState, model) + offsetof(kitpc::ModelState, last_phase), {9}},
      {"gate position", offsetof(BoardState, model) + offsetof(kitpc::ModelState, gate_lowered), {0xFF, 0xFF, 0, 0}},
  };
  const fs::path file = board_path("damage");
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.field);
    {
      BoardStore store(file.string());
      store.update([](BoardState& s) { s.data = 0x5A; });
    }
    poke(file, d.offset, d.bytes);
    testing::internal::CaptureStderr();
    BoardStore store(file.string());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("damaged (") + d.field + " out of range)"), std::string::npos) << said;
    EXPECT_EQ(store.snapshot().data, 0) << "laid out anew";
    EXPECT_EQ(kitpc::out_of_range(store.snapshot()), nullptr);
    // Damage done while the file is open is caught at the next look.
    poke(file, d.offset, d.bytes);
    testing::internal::CaptureStderr();
    const BoardState s = store.snapshot();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    EXPECT_EQ(kitpc::out_of_range(s), nullptr);
    EXPECT_EQ(kitpc::module_name(s.module), "leds");
  }
  // A board of an older kit: its leftovers claim nothing.
  {
    std::ofstream old(file, std::ios::binary | std::ios::trunc);
    old << "KITBOARD" << std::string(4, '\x01') << std::string(60, '\xFF');
  }
  BoardStore store(file.string());
  EXPECT_EQ(store.snapshot().module, kitpc::Module::leds);
  EXPECT_NO_THROW(store.claim_for_program());
  fs::remove(file);
}

TEST(BoardFile, ALockLeftByADeadProcessAndAnOverwrittenHeaderAreRecovered) {
  const fs::path file = board_path("recover");
  BoardStore store(file.string());
  store.update([](BoardState& s) { s.data = 0x33; });
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  // The lock word follows the magic, the version, the size and the generation.
  std::int32_t dead = child;
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(24);
    f.write(reinterpret_cast<const char*>(&dead), sizeof dead);
  }
  EXPECT_EQ(store.snapshot().data, 0x33) << "taken over, not waited for";
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.write("NOTABORD", 8);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(store.snapshot().data, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("header overwritten"), std::string::npos);
  EXPECT_EQ(contents(file).substr(0, 8), "KITBOARD");
  fs::remove(file);
}

TEST(BoardFile, ARotorTurningOnAndOnStaysInRange) {
  BoardState s;
  kitpc::select_module(s, kitpc::Module::stepper);
  s.model.rotor_half_steps = kitpc::rotor_bound - 1;
  s.model.steps = INT32_MAX;
  for (std::uint8_t pattern : {0x01, 0x03, 0x02, 0x06, 0x04, 0x0C}) kitpc::latch_data(s, pattern);
  EXPECT_EQ(s.model.rotor_half_steps, kitpc::rotor_bound);
  EXPECT_EQ(s.model.steps, INT32_MAX);
  EXPECT_EQ(kitpc::out_of_range(s), nullptr);
}

TEST(BoardFileDeathTest, AFileCutShortUnderTheRunFailsItWithOneLine) {
  const fs::path file = board_path("shrink");
  {
    BoardStore store(file.string());
    fs::resize_file(file, 0);  // as a --log or --trace on the board file would
    EXPECT_THROW(store.snapshot(), kitpc::BoardError);
    EXPECT_THROW(store.update([](BoardState& s) { s.data = 1; }), kitpc::BoardError);
  }
  // A program's port access ends the program: exit 1 and one line, no SIGBUS.
  EXPECT_EXIT(
      {
        kitpc::SimBoard board(std::make_shared<BoardStore>(file.string()));
        fs::resize_file(file, 0);
        board.write_data(0x01);
      },
      testing::ExitedWithCode(1), "shrank under the run");
  fs::remove(file);
}

TEST(BoardFile, SwitchHoldsEndWithTheRunThatMadeThem) {
  const fs::path file = board_path("holds");
  // A script's press without a release, by an orderly exit and by a stop at --until.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--until", "500ms"}}) {
    const std::string script = extra.empty() ? "0 sw 0 down\n200 key q\n" : "0 sw 0 down\n";
    const auto run = kittest::run_kit("swmonitor", script, [&] {
      std::vector<std::string> args = {"--board", "sim:" + file.string()};
      args.insert(args.end(), extra.begin(), extra.end());
      return args;
    }());
    EXPECT_NE(run.exit_code, -1) << run.stderr_text;
    EXPECT_EQ(BoardStore(file.string()).snapshot().held, 0) << run.stderr_text;
  }
  // A viewer killed while it holds SW1: a board open already sees it let go.
  BoardStore program(file.string());
  const pid_t child = fork();
  if (child == 0) {
    BoardStore viewer(file.string());
    viewer.update([](BoardState& s) { s.held |= 0x02; });
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::uint8_t held = 0xFF;
  for (int look = 0; look < 5000 && held != 0; ++look) held = program.snapshot().held;
  EXPECT_EQ(held, 0);
  // A hold whose owner lives on stays.
  program.update([](BoardState& s) { s.held |= 0x01; });
  for (int look = 0; look < 5000; ++look) held = program.snapshot().held;
  EXPECT_EQ(held, 0x01);
  fs::remove(file);
}

TEST(BoardFile, ASecondProgramOnTheBoardFileIsRefusedAViewIsNot) {
  const fs::path file = board_path("busy");
  auto first = std::make_unique<BoardStore>(file.string());
  first->claim_for_program();
  auto run = kittest::run_kit("swmonitor", "100 key q\n", {"--board", "sim:" + file.string()});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.stderr_text.find("is busy"), std::string::npos) << run.stderr_text;
  BoardStore view(file.string());  // a board view alongside is welcome
  view.update([](BoardState& s) { s.toggled = 0x01; });
  first.reset();  // the first program ends
  run = kittest::run_kit("swmonitor", "100 key q\n", {"--board", "sim:" + file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  // A claim left by a program that died is taken over.
  const pid_t child = fork();
  if (child == 0) {
    BoardStore gone(file.string());
    gone.claim_for_program();
    raise(SIGKILL);
  }
  waitpid(child, nullptr, 0);
  BoardStore next(file.string());
  EXPECT_NO_THROW(next.claim_for_program());
  fs::remove(file);
}

TEST(BoardFile, TwoProcessesHammeringTheFileNeverSeeATornOrLostUpdate) {
  const fs::path file = board_path("hammer");
  constexpr int updates = 200000;
  // Each update keeps data == control and stalls == data_writes; a torn write
  // or read breaks one of them, a lost one the final count.
  const auto hammer = [&](BoardStore& store, std::uint8_t mine) {
    int torn = 0;
    for (int n = 0; n < updates; ++n) {
      store.update([&](BoardState& s) {
        s.data = s.control = static_cast<std::uint8_t>(mine + (n & 0x0F));
        ++s.data_writes;
        ++s.model.stalls;
      });
      const BoardState s = store.snapshot();
      if (s.data != s.control || static_cast<std::uint64_t>(s.model.stalls) != s.data_writes) ++torn;
    }
    return torn;
  };
  BoardStore parent(file.string());
  const pid_t child = fork();
  if (child == 0) {
    BoardStore other(file.string());
    _exit(hammer(other, 0x80) == 0 ? 0 : 1);
  }
  EXPECT_EQ(hammer(parent, 0x10), 0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process saw a torn record";
  EXPECT_EQ(parent.snapshot().data_writes, 2u * updates);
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

// A view that waits on the board is told of another process's change, and
// of nothing before it; armed with a generation already gone, at once.
TEST(BoardFile, AWatchIsToldOfAnotherProcesssChangeAndOfNothingBefore) {
  const fs::path file = board_path("watch");
  BoardStore store(file.string());
  kitpc::BoardWatch watch(store);
  const std::uint64_t before = store.generation();
  watch.arm(before);
  const auto told = [&](int timeout_ms) {
    pollfd fd{watch.fd(), POLLIN, 0};
    return poll(&fd, 1, timeout_ms) == 1;
  };
  EXPECT_FALSE(told(0));
  const pid_t child = fork();
  if (child == 0) {
    BoardStore other(file.string());
    other.update([](BoardState& s) { s.held = 0x01; });
    other.update([](BoardState& s) { s.held = 0; });
    _exit(0);
  }
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(told(10000)) << "the change made elsewhere was not told";
  // Armed anew from now, what was told is taken back; from before, told again.
  watch.arm(store.generation());
  EXPECT_FALSE(told(0));
  watch.arm(before);
  EXPECT_TRUE(told(10000));
  fs::remove(file);
}
