// A program built only for the tests: it asks the BIOS and DOS what a run's
// options made of the machine and prints the answers on the host's standard
// output, one "name value..." line each, for the test to compare.
#include <cstdio>
#include <cstring>
#include <string>

#include "api/program_dos.h"
#include "dos/dos_critical.h"
#include "api/the_machine.h"
#include "dos.h"
#include "io.h"

namespace {
void print_mode(const char* name) {
  const REGS r = bios_video(0x0F00);
  std::printf("%s %02x %d\n", name, r.h.al, r.h.ah);
}

// The answers that follow --video, --machine and --floppies.
void bios() {
  print_mode("mode");
  REGS r = bios_video(0x1A00);
  std::printf("display-combination %02x %02x\n", r.h.al, r.h.bl);
  r = bios_video(0x1200, 0x10);
  std::printf("ega-information %02x %02x\n", r.h.bl, r.h.bh);
  r = {};
  int86(0x11, &r, &r);
  std::printf("equipment %04x\n", r.x.ax);
  std::string id;
  for (std::uint16_t off = 0xFFEA; off < 0xFFF0; ++off)
    id += static_cast<char>(peekb(0xF000, off) ? peekb(0xF000, off) : '.');
  std::printf("rom-id %s\n", id.c_str());
  std::printf("model %02x\n", peekb(0xF000, 0xFFFE));
  std::printf("data-area %02x %d %04x\n", peekb(0x40, 0x49), peek(0x40, 0x4A), peek(0x40, 0x10));
}

// A critical error on drive A: with no handler of the program's: DOS asks.
void critical(bool writing, int code) {
  const kitpc::CriticalAnswer answer = kitpc::critical_error(kitpc::program_dos(), 0, writing, code);
  std::printf("answer %d\n", static_cast<int>(answer));
}

// The single floppy drive named as B: twice, then as A: after the program
// set the byte at 0000:0504 itself.
void floppy() {
  kitpc::ensure_floppy_letter(kitpc::program_dos(), 1);
  kitpc::ensure_floppy_letter(kitpc::program_dos(), 1);
  std::printf("letter %d\n", peekb(0, 0x504));
  pokeb(0, 0x504, 0);
  kitpc::ensure_floppy_letter(kitpc::program_dos(), 0);
  std::printf("letter %d\n", peekb(0, 0x504));
}
// C:\ZQ\WHELP.COM run through spawnl, then through 4B00h with its
// parameter block, each after its standard output went to NUL.
void exec() {
  std::printf("spawnl %d\n", spawnl(P_WAIT, "C:\\ZQ\\WHELP.COM", "WHELP.COM", "/FC:\\ZQ\\ZQHELP.ZQH", "/W", nullptr));
  int nul = -1, saved = -1;
  _dos_open("NUL", 1, &nul);
  _dos_dup(1, &saved);
  _dos_dup2(nul, 1);
  static char tail[] = "\x06 quiet\r";
  std::uint16_t block[7] = {0, static_cast<std::uint16_t>(far_offset(tail)),
                            static_cast<std::uint16_t>(far_segment(tail))};
  static char program[] = "\\ZQ\\WHELP.COM";
  REGS r{};
  SREGS s{};
  r.x.ax = 0x4B00;
  r.x.dx = static_cast<std::uint16_t>(far_offset(program));
  s.ds = static_cast<std::uint16_t>(far_segment(program));
  r.x.bx = static_cast<std::uint16_t>(far_offset(block));
  s.es = static_cast<std::uint16_t>(far_segment(block));
  intdosx(&r, &r, &s);
  const int carry = r.x.cflag;
  r.x.ax = 0x4D00;
  intdos(&r, &r);
  _dos_dup2(saved, 1);
  std::printf("4b00 %d %d\n", carry, r.h.al);
  const int missing = spawnl(P_WAIT, "C:\\NOPE.COM", "NOPE.COM", nullptr);
  std::printf("missing %d %d\n", missing, dos_errno);
}

// The --bad file C:\BAD.BIN read twice under a 0x24 handler that fails.
REGS critical_seen{};
void fail_handler(REGS* r) {
  critical_seen = *r;
  r->h.al = 3;
}
void bad() {
  setvect(0x24, fail_handler);
  int h = -1;
  char buffer[16] = {};
  unsigned done = 0;
  _dos_open("C:\\BAD.BIN", 0, &h);
  const unsigned first = _dos_read(h, buffer, sizeof buffer, &done);
  std::printf("first %u ah %02x al %d di %d\n", first, critical_seen.h.ah, critical_seen.h.al, critical_seen.x.di);
  const unsigned second = _dos_read(h, buffer, sizeof buffer, &done);
  std::printf("second %u %.*s\n", second, static_cast<int>(done), buffer);
}
}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  kitpc::the_machine();
  if (what == "bios") bios();
  else if (what == "critical" && argc > 3) critical(std::strcmp(argv[2], "write") == 0, std::atoi(argv[3]));
  else if (what == "floppy") floppy();
  else if (what == "exec") exec();
  else if (what == "bad") bad();
  else return 3;
  std::fflush(stdout);
  return 0;
}
