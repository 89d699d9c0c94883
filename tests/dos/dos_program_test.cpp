// DOS's file functions as a program calls them: interrupt 0x21 through
// intdosx with far pointers, and the _dos_ functions of io.h, on the
// machine of this test process with a drive of its own.
#include <fcntl.h>

#include <cstdlib>
#include <cstring>

#include "api/the_machine.h"
#include "dos_fixture.h"
#include "io.h"
#include "pc.h"

namespace {

using namespace dostest;

std::string record(const std::string& name, const std::string& value) {
  return name + "=" + std::to_string(value.size()) + ":" + value;
}

// The disk of this process's machine and its log, made once.
struct ProgramDisk {
  fs::path base = fresh_dir("dos-program"), disk = base / "disk", log = base / "log";
  ProgramDisk() {
    write_host(disk / "src.txt", "copied through DOS");
    write_host(disk / "Twice.TXT", "1");
    write_host(disk / "twice.txt", "2");
    fs::create_directory(disk / "tools");
    write_host(base / "one" / "ID.TXT", "one");
    write_host(base / "two" / "id.txt", "two");
    write_host(base / "script", "5ms swap A 2\n10ms eject A\n15ms swap a:\n20ms swap A 2\n");
    const std::string options = record("display", "headless") + record("drive", "C=" + disk.string()) +
                                record("drive", "A=" + (base / "one").string() + "," + (base / "two").string()) +
                                record("log", log.string()) + record("cd", "C:\\TOOLS") +
                                record("script", (base / "script").string());
    setenv(kitpc::options_variable, options.c_str(), 1);
    kitpc::the_machine();
  }
};
const ProgramDisk& program_disk() {
  static const ProgramDisk disk;
  return disk;
}

// Interrupt 0x21 with a name or buffer in DS:DX.
REGS dos_call(std::uint16_t ax, const void* ds_dx = nullptr, std::uint16_t bx = 0, std::uint16_t cx = 0) {
  REGS r{};
  r.x.ax = ax;
  r.x.bx = bx;
  r.x.cx = cx;
  SREGS s{};
  s.ds = static_cast<std::uint16_t>(far_segment(ds_dx));
  r.x.dx = static_cast<std::uint16_t>(far_offset(ds_dx));
  intdosx(&r, &r, &s);
  return r;
}

TEST(DosProgram, CopiesAFileThroughInterrupt21WithFarPointers) {
  const ProgramDisk& d = program_disk();
  const REGS in = dos_call(0x3D00, "\\SRC.TXT");
  ASSERT_EQ(in.x.cflag, 0);
  char buffer[64] = {};
  const REGS got = dos_call(0x3F00, buffer, in.x.ax, sizeof buffer);
  EXPECT_EQ(got.x.ax, 18);
  const REGS stamp = dos_call(0x5700, nullptr, in.x.ax);
  const REGS out = dos_call(0x3C00, "C:\\copy.txt");
  ASSERT_EQ(out.x.cflag, 0);
  EXPECT_EQ(dos_call(0x4000, buffer, out.x.ax, got.x.ax).x.ax, 18);
  REGS set{};
  set.x.ax = 0x5701;
  set.x.bx = out.x.ax;
  set.x.cx = stamp.x.cx;
  set.x.dx = stamp.x.dx;
  intdos(&set, &set);
  EXPECT_EQ(set.x.cflag, 0);
  EXPECT_EQ(dos_call(0x3E00, nullptr, out.x.ax).x.cflag, 0);
  EXPECT_EQ(dos_call(0x3E00, nullptr, in.x.ax).x.cflag, 0);
  EXPECT_EQ(read_host(d.disk / "COPY.TXT"), "copied through DOS");
  const REGS copy = dos_call(0x3D00, "COPY.TXT");
  const REGS copy_stamp = dos_call(0x5700, nullptr, copy.x.ax);
  EXPECT_EQ(copy_stamp.x.cx, stamp.x.cx);
  EXPECT_EQ(copy_stamp.x.dx, stamp.x.dx);
  dos_call(0x3E00, nullptr, copy.x.ax);
  // Errors come back with the carry flag.
  const REGS closed = dos_call(0x3E00, nullptr, 17);
  EXPECT_EQ(closed.x.cflag, 1);
  EXPECT_EQ(closed.x.ax, 6);
  const REGS nowhere = dos_call(0x3D00, nullptr);
  EXPECT_EQ(nowhere.x.ax, 9);  // DS:DX names no memory
  EXPECT_EQ(dos_call(0x3D00, "Q:\\X").x.ax, 3);
}

TEST(DosProgram, TheTransferAreaAndTheSearchThroughInterrupt21) {
  program_disk();
  REGS r{};
  r.x.ax = 0x2F00;
  SREGS s{};
  intdosx(&r, &r, &s);
  EXPECT_NE(host_pointer(s.es, r.x.bx), nullptr);  // DOS's own transfer area
  find_t found{};
  dos_call(0x1A00, &found);
  const REGS first = dos_call(0x4E00, "C:\\S*.TXT");
  ASSERT_EQ(first.x.cflag, 0);
  EXPECT_STREQ(found.name, "SRC.TXT");
  r.x.ax = 0x2F00;
  intdosx(&r, &r, &s);
  EXPECT_EQ(host_pointer(s.es, r.x.bx), &found);
}

TEST(DosProgram, TheCLibraryFunctionsAreTheDosFunctions) {
  const ProgramDisk& d = program_disk();
  unsigned drive = 0;
  _dos_getdrive(&drive);
  EXPECT_EQ(drive, 3u);
  char cwd[64];
  EXPECT_EQ(_dos_getcwd(0, cwd), 0u);
  EXPECT_STREQ(cwd, "TOOLS");  // from --cd
  EXPECT_EQ(_dos_chdir("\\"), 0u);
  find_t found{};
  std::vector<std::string> names;
  for (unsigned e = _dos_findfirst("T*.*", _A_SUBDIR, &found); e == 0; e = _dos_findnext(&found))
    names.push_back(found.name);
  EXPECT_EQ(names, (std::vector<std::string>{"TOOLS", "TWICE.TXT"}));
  EXPECT_EQ(_dos_findnext(&found), 18u);
  int h = -1;
  EXPECT_EQ(_dos_open("twice.txt", O_RDONLY, &h), 0u);
  char c = 0;
  unsigned done = 0;
  EXPECT_EQ(_dos_read(h, &c, 1, &done), 0u);
  EXPECT_EQ(c, '1');
  EXPECT_EQ(_dos_close(h), 0u);
  EXPECT_EQ(_dos_close(h), 6u);
  // The run's log says which host name DOS does not see.
  kitpc::the_machine().log().flush();
  EXPECT_NE(read_host(d.log).find(" hidden C:\\TWICE.TXT twice.txt\n"), std::string::npos) << read_host(d.log);
  // Standard output to NUL and back.
  int nul = -1, saved = -1;
  EXPECT_EQ(_dos_open("C:NUL", O_WRONLY, &nul), 0u);
  unsigned info = 0;
  EXPECT_EQ(_dos_ioctl_info(nul, &info), 0u);
  EXPECT_EQ(info & 0x84, 0x84u);
  EXPECT_EQ(_dos_dup(1, &saved), 0u);
  EXPECT_EQ(_dos_dup2(nul, 1), 0u);
  EXPECT_EQ(_dos_write(1, "gone", 4, &done), 0u);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(_dos_dup2(saved, 1), 0u);
  EXPECT_EQ(_dos_ioctl_info(1, &info), 0u);
  EXPECT_EQ(info, 0x80D3u);
  diskfree_t space{};
  EXPECT_EQ(_dos_getdiskfree(0, &space), 0u);
  EXPECT_EQ(space.bytes_per_sector, 512u);
  EXPECT_EQ(_dos_getdiskfree(9, &space), 15u);
  unsigned drives = 0;
  _dos_setdrive(3, &drives);
  EXPECT_GE(drives, 5u);
}

// The disk in A: as the script swaps it: the next of the set, disk N, or none.
TEST(DosProgram, TheScriptSwapsAndEjectsDisks) {
  const ProgramDisk& d = program_disk();
  const auto id = [] {
    int h = -1;
    if (const unsigned e = _dos_open("A:\\ID.TXT", 0, &h)) return "error " + std::to_string(e);
    char text[8] = {};
    unsigned done = 0;
    _dos_read(h, text, sizeof text - 1, &done);
    _dos_close(h);
    return std::string(text);
  };
  EXPECT_EQ(id(), "one");
  delay(6);
  EXPECT_EQ(id(), "two");
  delay(10);  // ejected at 10 ms, the next disk (after the second, the first) at 15
  EXPECT_EQ(id(), "one");
  delay(5);
  EXPECT_EQ(id(), "two");
  kitpc::the_machine().log().flush();
  std::string disks;
  for (std::size_t at = 0; (at = read_host(d.log).find(" disk ", at)) != std::string::npos; ++at)
    disks += read_host(d.log).substr(at + 6, read_host(d.log).find('\n', at) - at - 6) + ";";
  EXPECT_EQ(disks, "A 2;A -;A 1;A 2;");
}

// What the program's interrupt 0x24 handler was called with, and how often.
int critical_calls = 0;
REGS critical_seen{};
void answer_fail(REGS* r) {
  ++critical_calls;
  critical_seen = *r;
  r->h.al = 3;
}
void retry_once_inserted(REGS* r) {
  ++critical_calls;
  critical_seen = *r;
  delay(5);  // the user puts the disk in, then answers R
  r->h.al = 1;
}

TEST(DosProgram, AnEmptyDriveIsACriticalErrorForTheProgramsHandler) {
  program_disk();
  delay(11);  // A: is ejected at 10 ms; its first disk goes back in at 15
  const interrupt_handler dos_own = getvect(0x24);
  setvect(0x24, answer_fail);
  int h = -1;
  EXPECT_EQ(_dos_open("A:\\ID.TXT", 0, &h), 21u) << "failed: not ready";
  EXPECT_EQ(critical_calls, 1);
  EXPECT_EQ(critical_seen.h.al, 0) << "drive A";
  EXPECT_EQ(critical_seen.x.di & 0xFF, 2) << "not ready";
  EXPECT_EQ(critical_seen.h.ah & 0x01, 0) << "reading";
  setvect(0x24, retry_once_inserted);
  EXPECT_EQ(_dos_open("A:\\ID.TXT", 0, &h), 0u) << "retried once the disk is in";
  EXPECT_EQ(critical_calls, 2);
  _dos_close(h);
  setvect(0x24, dos_own);
}

}  // namespace

namespace {

// A block of the far heap is one far pointer to intdosx whether it is given
// by FP_SEG and FP_OFF or by far_segment and far_offset.
TEST(DosProgram, AFarHeapBlockIsTheSameFarPointerInBothForms) {
  dostest::write_host(program_disk().disk / "src.txt", "copied through DOS");
  auto* block = static_cast<char*>(farmalloc(64));
  ASSERT_NE(block, nullptr);
  std::strcpy(block, "\\SRC.TXT");
  EXPECT_EQ(far_segment(block), FP_SEG(block));
  EXPECT_EQ(far_offset(block + 20), FP_OFF(block + 20));
  EXPECT_EQ(host_pointer(FP_SEG(block), FP_OFF(block)), block);
  EXPECT_EQ(host_pointer(FP_SEG(block) + 1u, FP_OFF(block) + 4u), block + 20);  // another name of the same byte
  REGS r{};
  SREGS s{};
  r.x.ax = 0x3D00;
  s.ds = FP_SEG(block);
  r.x.dx = FP_OFF(block);
  intdosx(&r, &r, &s);
  ASSERT_EQ(r.x.cflag, 0);
  const std::uint16_t handle = r.x.ax;
  r = {};
  r.x.ax = 0x3F00;
  r.x.bx = handle;
  r.x.cx = 18;
  s.ds = static_cast<std::uint16_t>(far_segment(block + 20));
  r.x.dx = static_cast<std::uint16_t>(far_offset(block + 20));
  intdosx(&r, &r, &s);
  EXPECT_EQ(r.x.ax, 18);
  EXPECT_EQ(std::string(block + 20, 18), "copied through DOS");
  EXPECT_EQ(_dos_close(handle), 0u);
  farfree(block);
}

}  // namespace
