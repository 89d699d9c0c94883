/*
 * Checks the two boards that reach a real parallel port, through ppdev and through direct port
 * access, by the exact list of system calls they make. A fake takes the place of those calls,
 * answers from its own register values and can be told to fail at a chosen step. Tests in one
 * process read the fake's list after the board is gone. The tests of a killed or exiting program
 * run the machine in a forked child, which sends each call back through a pipe.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "machine/config.h"
#include "api/the_machine.h"
#include "pc.h"
#include "ports/fake_syscalls.h"
#include "ports/ports.h"
#include "ports/real_board.h"

namespace {

using kittest::FakeSyscalls;
using kittest::UsingFake;
using Calls = std::vector<std::string>;

TEST(PpdevBoard, ClaimsFirstKeepsTheWordSemanticsAndReleasesAtTheEnd) {
  FakeSyscalls fake;
  // Declared after the fake so that it is destroyed first: the previous system calls are back in
  // place before the fake goes away.
  UsingFake using_fake(&fake);
  {
    // The inner block ends the board's life before the list is compared, which is why PPRELEASE
    // and close stand at its end.
    kitpc::Ports ports(kitpc::open_ppdev_board("/dev/parport1"));
    ports.write_word(0x378, 0xFF80);            // high byte to the status port: ignored
    EXPECT_EQ(ports.read_word(0x379), 0xC47F);  // status, control above it
    EXPECT_EQ(ports.read_word(0x378), 0x7F80);  // the latch read back, status above it
  }
  EXPECT_EQ(fake.calls, (Calls{"open /dev/parport1", "PPEXCL", "PPCLAIM", "PPDATADIR 0", "PPWDATA 80", "PPRSTATUS",
                               "PPRCONTROL", "PPRDATA", "PPRSTATUS", "PPRELEASE", "close 42"}));
  fake.calls.clear();
  kitpc::release_real_board_on_signal();  // nothing is left claimed
  EXPECT_TRUE(fake.calls.empty());
}

struct OpenFailure {
  const char* name;
  int open_error;
  // 0 means that no ioctl fails, for the cases where open itself does.
  unsigned long failing_request;
  int ioctl_error;
  const char* message;
  Calls calls_after_open;  // what the board does to clean up
};

void PrintTo(const OpenFailure& f, std::ostream* os) { *os << f.name; }

class PpdevOpenFailure : public testing::TestWithParam<OpenFailure> {};

TEST_P(PpdevOpenFailure, SaysWhyAndLeavesNothingOpen) {
  const OpenFailure& c = GetParam();
  FakeSyscalls fake;
  fake.open_error = c.open_error;
  if (c.failing_request) fake.ioctl_errors[c.failing_request] = c.ioctl_error;
  UsingFake using_fake(&fake);
  try {
    kitpc::open_ppdev_board("/dev/parport0");
    FAIL() << "opened";
  } catch (const kitpc::BoardError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
  }
  // Drops the open call, which the fake records even when it fails, so begin() + 1 is valid in
  // each case. The failing request is recorded too and so belongs in the expected list.
  Calls after(fake.calls.begin() + 1, fake.calls.end());
  EXPECT_EQ(after, c.calls_after_open);
}

// The clean-up must match how far opening got: a refused open leaves nothing to close, a failed
// PPEXCL or PPCLAIM needs only the close, and a failure after the claim needs PPRELEASE before the
// close.
INSTANTIATE_TEST_SUITE_P(
    Errors, PpdevOpenFailure,
    testing::Values(OpenFailure{"missing", ENOENT, 0, 0, "/dev/parport0 does not exist", {}},
                    OpenFailure{"refused", EACCES, 0, 0, "join the group lp", {}},
                    OpenFailure{"busy", 0, PPCLAIM, EBUSY, "/dev/parport0 is busy", {"PPEXCL", "PPCLAIM", "close 42"}},
                    OpenFailure{"held_by_a_driver", 0, PPCLAIM, ENXIO, "such as lp", {"PPEXCL", "PPCLAIM", "close 42"}},
                    OpenFailure{"not_a_port", 0, PPEXCL, ENOTTY, "is not a parallel port", {"PPEXCL", "close 42"}},
                    OpenFailure{"direction_refused",
                                0,
                                PPDATADIR,
                                EIO,
                                "cannot drive the data lines",
                                {"PPEXCL", "PPCLAIM", "PPDATADIR 0", "PPRELEASE", "close 42"}}),
    [](const testing::TestParamInfo<OpenFailure>& failure) { return std::string(failure.param.name); });

// How a program on a ppdev board ends, seen from outside: a child process
// runs the machine on the fake, which reports its calls through a pipe.
Calls run_child_until(void (*end)()) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // Never destroyed: the exit hook that releases the port may run after static destructors.
    FakeSyscalls& fake = *new FakeSyscalls;
    // The fake's list would die with the child, so each call goes down the pipe as it happens.
    fake.report_fd = pipe_fds[1];
    kitpc::use_port_syscalls(&fake);
    kitpc::Config config;
    config.display = kitpc::DisplayKind::headless;
    config.board = "ppdev:/dev/parport0";
    // The options travel in the environment, so they must be set before the port write below,
    // which is the child's first use of the machine.
    setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
    // 888 is 0x378, the data register, so this shows up as PPWDATA 01 once the board is open.
    outport(888, 0x01);
    end();
    _exit(99);  // not reached
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[256];
  // Reads until end of file, which comes only when no write end is left: hence the parent's own
  // close above. Reading before waitpid keeps a child with much to report from blocking on a full
  // pipe.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Calls calls;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  // The last entry tells how the child ended, such as "exit 3", so one comparison covers both the
  // calls and the ending.
  calls.push_back(WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                      : "exit " + std::to_string(WEXITSTATUS(status)));
  return calls;
}

TEST(PpdevBoard, GivesThePortBackWhenTheProgramIsKilled) {
  // The signal must still be what ends the process after the port is released, so a handler that
  // turned it into a normal exit would fail here.
  const Calls calls = run_child_until([] { std::raise(SIGTERM); });
  EXPECT_EQ(calls, (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPDATADIR 0", "PPWDATA 01", "PPRELEASE",
                          "close 42", "signal " + std::to_string(SIGTERM)}));
}

TEST(PpdevBoard, GivesThePortBackWhenTheProgramExits) {
  const Calls calls = run_child_until([] { std::exit(3); });
  EXPECT_EQ(calls, (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPDATADIR 0", "PPWDATA 01", "PPRELEASE",
                          "close 42", "exit 3"}));
}

TEST(IoportBoard, ReachesTheThreeRegistersAndGivesThemBack) {
  FakeSyscalls fake;
  UsingFake using_fake(&fake);
  {
    kitpc::Ports ports(kitpc::open_ioport_board(0x378));
    // Only the low byte is written, as outb 05; the high byte would fall on the status port and
    // makes no call.
    ports.write_word(0x378, 0x0005);
    EXPECT_EQ(ports.read_word(0x379), 0xC47F);
  }
  EXPECT_EQ(fake.calls, (Calls{"ioperm 378 3 1", "outb 05 378", "inb 379", "inb 37a", "ioperm 378 3 0"}));
}

TEST(IoportBoard, RefusalNamesRoot) {
  FakeSyscalls fake;
  fake.ioperm_error = EPERM;
  UsingFake using_fake(&fake);
  try {
    kitpc::open_ioport_board(0x278);
    FAIL() << "opened";
  } catch (const kitpc::BoardError& e) {
    EXPECT_STREQ(e.what(),
                 "direct port access at 0x278 needs root; --board ppdev needs only the parallel port's group");
  }
}

}  // namespace
