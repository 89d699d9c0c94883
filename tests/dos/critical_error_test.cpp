// Critical errors as DOS raises them: the program's interrupt 0x24 handler
// with DOS's registers and its answers, DOS's own question when there is no
// handler (keys pressed here, and keys from a script), the single floppy
// drive's prompt, and the break checking of interrupts 0x21 and 0x23.
#include <gtest/gtest.h>

#include <string>

#include "api/program_dos.h"
#include "dos/dos_critical.h"
#include "dos/machine.h"
#include "dos/probe.h"

using dostest::machine;
using kitpc::critical_error;
using kitpc::CriticalAnswer;

namespace {
REGS seen{};
int calls = 0;
std::uint8_t answer_to_give = 0;
void test_handler(REGS* r) {
  seen = *r;
  ++calls;
  r->h.al = answer_to_give;
}

void press(const std::string& keys) {
  for (const char c : keys) machine().keyboard().press(kitpc::Key{static_cast<std::uint8_t>(c), 0});
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(CriticalError, TheProgramsHandlerGetsDosRegistersAndItsAnswerIsActedOn) {
  machine();
  dostest::VectorKept kept(0x24);
  setvect(0x24, test_handler);
  const struct {
    int drive;
    bool writing;
    int code;
    std::uint8_t answer;
    std::uint8_t ah;
    CriticalAnswer result;
  } cases[] = {
      {0, false, kitpc::critical_not_ready, 1, 0x1E, CriticalAnswer::retry},
      {1, true, kitpc::critical_write_protected, 3, 0x1F, CriticalAnswer::fail},
      {2, false, kitpc::critical_sector_not_found, 3, 0x1E, CriticalAnswer::fail},
      {0, false, kitpc::critical_not_ready, 0, 0x1E, CriticalAnswer::fail},  // ignore is not offered
      {0, false, kitpc::critical_not_ready, 9, 0x1E, CriticalAnswer::fail},  // no such answer
  };
  for (const auto& c : cases) {
    calls = 0;
    answer_to_give = c.answer;
    EXPECT_EQ(critical_error(kitpc::program_dos(), c.drive, c.writing, c.code), c.result)
        << c.code << " " << int(c.answer);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.h.ah, c.ah);
    EXPECT_EQ(seen.h.al, c.drive);
    EXPECT_EQ(seen.x.di, c.code);
  }
  setvect(0x24, nullptr);  // no handler at all: nothing to answer, the call fails
  EXPECT_EQ(critical_error(kitpc::program_dos(), 1, false, kitpc::critical_not_ready), CriticalAnswer::fail);
  setvect(0x24, test_handler);
  answer_to_give = 2;
  EXPECT_EXIT(critical_error(kitpc::program_dos(), 0, false, kitpc::critical_not_ready),
              testing::ExitedWithCode(kitpc::exit_aborted), "");
}

TEST(CriticalError, WithoutAHandlerDosAsksAndWaitsForOneOfItsAnswers) {
  kitpc::TextScreen& screen = machine().screen();
  const struct {
    int drive;
    bool writing;
    int code;
    std::string keys, message;
    CriticalAnswer result;
  } cases[] = {
      {0, false, kitpc::critical_not_ready, "xr", "Not ready reading drive A", CriticalAnswer::retry},
      {1, true, kitpc::critical_write_protected, "iF", "Write protect error writing drive B", CriticalAnswer::fail},
      {2, false, kitpc::critical_sector_not_found, "f", "Sector not found reading drive C", CriticalAnswer::fail},
  };
  for (const auto& c : cases) {
    screen.clear();
    press(c.keys);
    EXPECT_EQ(critical_error(kitpc::program_dos(), c.drive, c.writing, c.code), c.result) << c.message;
    const std::string text = screen.dump_text();
    EXPECT_EQ(count(text, c.message), 1) << text;
    // The answer echoes after the question; keys DOS does not offer are passed over.
    EXPECT_EQ(count(text, "Abort, Retry, Fail?" + c.keys.substr(c.keys.size() - 1)), 1) << text;
  }
}

TEST(CriticalError, ScriptKeysAnswerDosQuestionAndAbortEndsTheProgram) {
  probe::Result run = probe::run({"critical", "read", "2"}, {}, "1s key r\n");
  ASSERT_EQ(run.exit_code, 0) << run.error;
  EXPECT_EQ(probe::line(run.out, "answer"), "1");
  EXPECT_NE(run.screen.find("Not ready reading drive A\nAbort, Retry, Fail?r"), std::string::npos) << run.screen;

  run = probe::run({"critical", "write", "0"}, {}, "1s key A\n");
  EXPECT_EQ(run.exit_code, kitpc::exit_aborted);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.screen.find("Write protect error writing drive A\nAbort, Retry, Fail?A"), std::string::npos);
}

TEST(SingleFloppy, NamingTheOtherLetterAsksOnceAndAProgramThatSetTheByteIsNotAsked) {
  const std::string prompt = "Insert diskette for drive B: and press any key when ready";
  probe::Result run = probe::run({"floppy"}, {{"floppies", "1"}}, "1s key Space\n");
  ASSERT_EQ(run.exit_code, 0) << run.error;  // a second question would have waited for the end of the run
  EXPECT_EQ(run.out, "letter 1\nletter 0\n");
  EXPECT_EQ(count(run.screen, prompt), 1) << run.screen;
  EXPECT_EQ(count(run.screen, "drive A:"), 0);

  run = probe::run({"floppy"}, {{"floppies", "2"}});  // two drives: nobody is asked
  ASSERT_EQ(run.exit_code, 0) << run.error;
  EXPECT_EQ(run.out, "letter 0\nletter 0\n");
  EXPECT_EQ(count(run.screen, "Insert"), 0);
}

TEST(Break, DosChecksForCtrlCAsTheBreakSettingSaysAndCallsInterrupt23) {
  machine();
  dostest::VectorKept kept(0x23);
  setvect(0x23, test_handler);
  EXPECT_EQ(getcbrk(), 0);
  const kitpc::Key ctrl_c{0x03, 0x2E};

  machine().keyboard().press(ctrl_c);
  calls = 0;
  REGS r{};
  r.h.ah = 0x48;  // not a character function: with BREAK off, not looked at
  r.x.bx = 1;
  intdos(&r, &r);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(machine().keyboard().waiting());

  setcbrk(1);
  EXPECT_EQ(getcbrk(), 1);
  r = {};
  r.h.ah = 0x48;
  intdos(&r, &r);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(machine().keyboard().waiting());
  setcbrk(0);

  machine().keyboard().press(ctrl_c);
  r = {};
  r.x.ax = 0x0241;  // writing a character always looks
  intdos(&r, &r);
  EXPECT_EQ(calls, 2);
  EXPECT_NE(machine().screen().dump_text().find("^C"), std::string::npos);

  setvect(0x23, kept.handler);  // DOS's own handler ends the program
  machine().keyboard().press(ctrl_c);
  EXPECT_EXIT(intdos(&r, &r), testing::ExitedWithCode(kitpc::exit_aborted), "");
}
