// Interrupt 0x21's dispatch and DOS's critical errors on a machine of the
// test's own: what DOS asks of the machine (vectors, keys, the console,
// interrupts 0x23 and 0x24) is seen here, without the process's machine.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dos/dos_critical.h"
#include "dos/int21.h"

namespace {

using kitpc::DosRegisters;
using kitpc::FarPointer;

struct TestMachine final : kitpc::DosMachine {
  kitpc::DosFiles dos{kitpc::DosSetup{}};
  kitpc::DosMemory pool{640};
  bool breaking = false;
  std::vector<std::uint8_t> keys;  // waiting, first first
  std::string said;
  std::map<int, FarPointer> vectors;
  std::vector<int> interrupts;       // the interrupts called, in turn
  std::uint8_t critical_answer = 0;  // what the handler of 0x24 puts in AL

  kitpc::DosFiles& files() override { return dos; }
  kitpc::DosMemory& memory() override { return pool; }
  bool break_check() const override { return breaking; }
  void set_break_check(bool on) override { breaking = on; }
  bool key_waiting() override { return !keys.empty(); }
  std::optional<std::uint8_t> waiting_character() override {
    if (keys.empty()) return std::nullopt;
    return keys.front();
  }
  std::uint8_t read_key() override {
    const std::uint8_t key = keys.front();
    keys.erase(keys.begin());
    return key;
  }
  void say(std::string_view text) override { said += text; }
  bool has_handler(int number) override { return vectors.count(number) != 0; }
  void interrupt(int number, DosRegisters& r) override {
    interrupts.push_back(number);
    if (number == 0x24) r.set_al(critical_answer);
  }
  FarPointer vector(int number) override { return vectors[number]; }
  void set_vector(int number, FarPointer handler) override { vectors[number] = handler; }
  void* host_pointer(FarPointer) override { return nullptr; }
  FarPointer far_pointer(const void*) override { return {}; }
  int floppy_drives() override { return 2; }
  int floppy_letter() override { return 0; }
  void set_floppy_letter(int) override {}
};

DosRegisters call(TestMachine& m, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t dx = 0) {
  DosRegisters r;
  r.ax = ax;
  r.bx = bx;
  r.dx = dx;
  kitpc::int21(m, r);
  return r;
}

TEST(Int21Dispatch, MachineFunctionsAnswerInTheRegisters) {
  TestMachine m;
  struct Case {
    const char* what;
    std::uint16_t ax, bx, dx;
    std::uint16_t cflag, ax_out;
  };
  const Case cases[] = {
      {"allocate too much", 0x4800, 0xFFFF, 0, 1, 8},
      {"free a block that is none", 0x4900, 0, 0x1234, 1, 9},
      {"no such function", 0x7700, 0, 0, 1, 1},
      {"a pointer the machine has no memory for", 0x3900, 0, 0, 1, 9},
  };
  for (const Case& c : cases) {
    const DosRegisters r = call(m, c.ax, c.bx, c.dx);
    EXPECT_EQ(r.cflag, c.cflag) << c.what;
    EXPECT_EQ(r.ax, c.ax_out) << c.what;
  }
  const DosRegisters largest = call(m, 0x4800, 0xFFFF);
  const DosRegisters block = call(m, 0x4800, largest.bx);
  EXPECT_EQ(block.cflag, 0);
  EXPECT_EQ(call(m, 0x4900, 0, block.ax).cflag, 0) << "the block just allocated is freed";

  DosRegisters set;
  set.ax = 0x2561;
  set.ds = 0x1234;
  set.dx = 0x5678;
  kitpc::int21(m, set);
  const DosRegisters got = call(m, 0x3561);
  EXPECT_EQ(got.es, 0x1234);
  EXPECT_EQ(got.bx, 0x5678);

  call(m, 0x3301, 0, 1);
  EXPECT_TRUE(m.breaking);
  EXPECT_EQ(call(m, 0x3300).dl(), 1);
}

// Ctrl-C waiting: a character function always takes it, any other only
// with BREAK on; 06h and 07h, without it, read it as a key.
TEST(Int21Dispatch, CtrlCIsABreakWhereDosLooksForOne) {
  struct Case {
    std::uint16_t ax;
    bool break_on, taken;
  };
  for (const Case c : {Case{0x0B00, false, true}, Case{0x1900, false, false}, Case{0x1900, true, true},
                       Case{0x0600 | 0xFF, false, false}}) {
    TestMachine m;
    m.breaking = c.break_on;
    m.keys = {0x03};
    call(m, c.ax);
    EXPECT_EQ(m.interrupts == std::vector<int>{0x23}, c.taken) << std::hex << c.ax;
    EXPECT_EQ(m.said == "^C\r\n", c.taken) << std::hex << c.ax;
  }
}

TEST(Int21Dispatch, CriticalErrorsAskInterrupt24hAndTakeOnlyTheAnswersAllowed) {
  TestMachine m;
  EXPECT_EQ(kitpc::critical_error(m, 0, false, kitpc::critical_not_ready), kitpc::CriticalAnswer::fail);
  EXPECT_TRUE(m.interrupts.empty()) << "an empty vector is not called";
  m.vectors[0x24] = {0xF000, 0x24};
  m.critical_answer = 1;
  EXPECT_EQ(kitpc::critical_error(m, 0, false, kitpc::critical_not_ready), kitpc::CriticalAnswer::retry);
  m.critical_answer = 0;  // ignore is not offered for a disk
  EXPECT_EQ(kitpc::critical_error(m, 0, false, kitpc::critical_not_ready), kitpc::CriticalAnswer::fail);

  DosRegisters question;
  question.ax = 0x1801;  // reading, fail and retry allowed, drive B:
  question.di = kitpc::critical_not_ready;
  m.keys = {'i', 'f'};  // ignore is not offered: passed over
  kitpc::critical_error_question(m, question);
  EXPECT_EQ(question.al(), 3);
  EXPECT_EQ(m.said, "\r\nNot ready reading drive B\r\nAbort, Retry, Fail?f\r\n");
}

}  // namespace
