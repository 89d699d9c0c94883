/*
 * Joins the DOS functions to the process's machine. One ProgramDos, held in process_dos, is built
 * when the machine is connected; its constructor gives the machine's DosFiles their console, clock
 * and PSP segment. An interrupt handler turns the caller's REGS into DosRegisters, lets the DOS
 * code work on them with that object, and copies the result back. REGS carries no segment
 * registers, so DS and ES travel beside it in the static `segments`, which intdosx fills before
 * its call and reads after it.
 */
#include "api/program_dos.h"

#include <ctime>
#include <optional>
#include <string>

#include "api/interrupts.h"
#include "api/the_machine.h"
#include "bios/bios_state.h"
#include "bios/memory_map.h"
#include "dos/dos_critical.h"
#include "dos/int21.h"
#include "io.h"
#include "pc.h"

namespace kitpc {

namespace {

// The segment registers, as intdosx last set them.
SREGS segments{};

// Leaves ds and es as DosRegisters initialises them, since REGS has no place for them; a caller
// that needs them sets them itself.
DosRegisters registers_of(const REGS& r) {
  DosRegisters d;
  d.ax = r.x.ax;
  d.bx = r.x.bx;
  d.cx = r.x.cx;
  d.dx = r.x.dx;
  d.si = r.x.si;
  d.di = r.x.di;
  d.cflag = r.x.cflag;
  d.flags = r.x.flags;
  return d;
}

void put_back(const DosRegisters& d, REGS& r) {
  r.x.ax = d.ax;
  r.x.bx = d.bx;
  r.x.cx = d.cx;
  r.x.dx = d.dx;
  r.x.si = d.si;
  r.x.di = d.di;
  r.x.cflag = d.cflag;
  r.x.flags = d.flags;
}

// DOS's clock from the machine's: a headless run's day begins on 1 January
// 1980 at midnight, as a PC without a clock card's did, so that a scripted
// run reads the same times each time; a run on the real clock reads the
// host's local time.
std::int64_t machine_local_time_us(Machine& m) {
  m.clock_looked_at();
  // The microseconds from the Unix epoch to 1 January 1980: ten years with two leap days are 3652
  // days, and 3652 * 86400 = 315532800 seconds.
  constexpr std::int64_t first_day_us = 315'532'800LL * 1'000'000;
  if (m.virtual_time()) return first_day_us + m.now_us();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // Adding tm_gmtoff makes the count one of local wall time, still from 1970: at one hour east of
  // UTC it is 3600 s ahead of the epoch time. Both branches thus give the same kind of number.
  return (static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff) * 1'000'000 + now.tv_nsec / 1000;
}

class ProgramDos final : public DosMachine {
 public:
  explicit ProgramDos(Machine& m) : m_(m) {
    DosFiles& files = m.dos();
    files.console_write = [](std::string_view text) {
      for (const char c : text) pc_putchar(static_cast<unsigned char>(c));
    };
    files.console_read = [] { return getch(); };
    files.console_ready = [] { return kbhit() != 0; };
    files.console_flush = [] {
      while (kbhit()) getch();
    };
    files.local_time_us = [&m] { return machine_local_time_us(m); };
    // The program's PSP, the 256 bytes below the memory it was given.
    files.psp_segment = static_cast<std::uint16_t>(m.dos_memory().first_segment() - 0x10);
    connect_machine(files, *this);
  }

  DosFiles& files() override { return m_.dos(); }
  DosMemory& memory() override { return m_.dos_memory(); }
  bool break_check() const override { return m_.break_check(); }
  void set_break_check(bool on) override { m_.set_break_check(on); }
  bool key_waiting() override { return m_.key_waiting(); }
  std::optional<std::uint8_t> waiting_character() override {
    const std::optional<Key> key = m_.keyboard().peek_key();
    if (!key) return std::nullopt;
    return key->ch;
  }
  std::uint8_t read_key() override { return m_.read_key().ch; }
  void say(std::string_view text) override {
    m_.tick();
    teletype_out(std::string(text));
  }

  bool has_handler(int number) override { return interrupt_vector(number) != nullptr; }
  void interrupt(int number, DosRegisters& registers) override {
    REGS r{};
    put_back(registers, r);
    int86(number, &r, &r);
    // Kept aside because registers_of builds a fresh DosRegisters without them, and the assignment
    // below would lose the caller's DS and ES.
    const std::uint16_t ds = registers.ds, es = registers.es;
    registers = registers_of(r);
    registers.ds = ds;
    registers.es = es;
  }
  FarPointer vector(int number) override {
    return far_pointer(reinterpret_cast<const void*>(interrupt_vector(number)));
  }
  void set_vector(int number, FarPointer handler) override {
    interrupt_vector(number) = reinterpret_cast<interrupt_handler>(host_pointer(handler));
  }
  void* host_pointer(FarPointer pointer) override { return ::host_pointer(pointer.segment, pointer.offset); }
  FarPointer far_pointer(const void* pointer) override {
    return {static_cast<std::uint16_t>(far_segment(pointer)), static_cast<std::uint16_t>(far_offset(pointer))};
  }

  int floppy_drives() override { return m_.bios().floppies; }
  int floppy_letter() override { return read_memory(m_, single_floppy_byte); }
  void set_floppy_letter(int letter) override {
    write_memory(m_, single_floppy_byte, static_cast<std::uint8_t>(letter));
  }

 private:
  Machine& m_;
};

std::optional<ProgramDos> process_dos;

}  // namespace

// The first call may build the whole machine. process_dos is empty until connect_program_dos has
// run, so the_machine must come before the dereference.
DosMachine& program_dos() {
  the_machine();  // which connects it
  return *process_dos;
}

void connect_program_dos(Machine& machine) { process_dos.emplace(machine); }

// DS and ES go in from `segments` and come back to it, so a function that returns a far pointer in
// them can reach the caller of intdosx.
void dos_functions_handler(REGS* regs) {
  DosRegisters d = registers_of(*regs);
  d.ds = segments.ds;
  d.es = segments.es;
  int21(program_dos(), d);
  put_back(d, *regs);
  segments.ds = d.ds;
  segments.es = d.es;
}

void ctrl_c_handler(REGS*) { end_on_ctrl_c(); }

// Unlike the handler above, this one leaves `segments` alone: whatever the question does to ds and
// es is dropped.
void critical_error_handler(REGS* regs) {
  DosRegisters d = registers_of(*regs);
  critical_error_question(program_dos(), d);
  put_back(d, *regs);
}

}  // namespace kitpc

int intdosx(union REGS* in, union REGS* out, struct SREGS* segs) {
  // Set before the call, because dos_functions_handler reads the static and not `segs`. The values
  // stay there afterwards, so a later call without segment registers of its own still sees them.
  kitpc::segments = *segs;
  const int ax = intdos(in, out);
  *segs = kitpc::segments;
  return ax;
}
