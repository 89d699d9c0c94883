// Interrupt 0x21 as a program of the time calls it: registers in through
// intdosx, the carry, AX and the other registers out, on a small disk
// made here, one table row for each call.
#include <sys/xattr.h>

#include <cstring>
#include <optional>
#include <set>

#include "api/the_machine.h"
#include "dos_fixture.h"
#include "io.h"
#include "machine.h"
#include "pc.h"

namespace {

using namespace dostest;

std::string record(const std::string& name, const std::string& value) {
  return name + "=" + std::to_string(value.size()) + ":" + value;
}

// C: a small disk with a label; A: and B: the one floppy drive, with a
// disk each; D: a disk of 2 GB.
struct Int21Disk {
  // `base` has to stay the first member: the other paths are derived from it, and members are
  // initialised in the order they are declared.
  fs::path base = fresh_dir("int21"), c = base / "c", a = base / "a", b = base / "b", d = base / "d";
  // The files and the options variable are in place before the_machine() is called, which is why
  // the tests reach the machine through disk() first.
  Int21Disk() {
    write_host(c / "EXIST.TXT", "exists");
    // The host name is already the 8.3 form that TOOLONGNAME.TEXT is cut to: eight characters of
    // the name and three of the extension.
    write_host(c / "TOOLONGN.TEX", "cut to 8.3");
    write_host(c / "SUB" / "INNER.TXT", "inner");
    write_host(c / "DATA.BIN", "0123456789");
    // The searches below see this file's text as the volume label KITDISK, not as a file of the
    // directory.
    write_host(c / ".volume", "KITDISK\n");
    write_host(a / "FLOPPY.TXT", "");
    fs::create_directories(b);
    fs::create_directories(d);
    // D:'s capacity is given in KB: 2097152 * 1024 is 2 GB. C: has no capacity record, so its
    // figures are those of the host's file system.
    const std::string options = record("display", "headless") + record("floppies", "1") +
                                record("drive", "C=" + c.string()) + record("drive", "A=" + a.string()) +
                                record("drive", "B=" + b.string()) + record("drive", "D=" + d.string()) +
                                record("capacity", "D=2097152") + record("cd", "C:\\");
    setenv(kitpc::options_variable, options.c_str(), 1);
    kitpc::the_machine();
  }
};
// The disk is made at the first call and shared by every test of the process, so files,
// attributes, open handles and the clock carry over from one test to the next.
const Int21Disk& disk() {
  static const Int21Disk made;
  return made;
}

// The buffers a call points at, in one 64 KB window so that DS (and ES)
// name them all: DS:DX the name, DS:SI a buffer, ES:DI a second one.
struct alignas(1024) Buffers {
  // Output lands here too: 38h writes its country table, 3Fh the bytes read and 5Ah the completed
  // path at DS:DX. Read it before the next call that passes a name.
  char name[128];
  // This doubles as the disk transfer area of the searches and the FCB calls, and as the text that
  // 29h parses.
  std::uint8_t buffer[128];
  std::uint8_t second[64];
};
Buffers buffers;

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Interrupt 0x21 with `name` (if any) at DS:DX and, for the functions that
// take them (29h, 47h), the buffers at DS:SI and ES:DI; DX is the name's
// offset unless `name` is none. `out` gets the segment registers after the
// call.
REGS int21(const Registers& in, const char* name = nullptr, SREGS* out = nullptr) {
  // The disk comes before any far_offset or far_segment, since those make the machine and the
  // options must be set by then.
  disk();
  REGS r{};
  r.x.ax = in.ax;
  r.x.bx = in.bx;
  r.x.cx = in.cx;
  r.x.dx = in.dx;
  // For every other function SI and DI come from the caller's registers, as 5Ch needs them for the
  // length of the region it locks.
  const bool buffers_taken = in.ax >> 8 == 0x29 || in.ax >> 8 == 0x47;
  r.x.si = buffers_taken ? static_cast<std::uint16_t>(far_offset(buffers.buffer)) : in.si;
  r.x.di = buffers_taken ? static_cast<std::uint16_t>(far_offset(buffers.second)) : in.di;
  SREGS s{};
  s.ds = s.es = static_cast<std::uint16_t>(far_segment(&buffers));
  // A name replaces whatever DX the caller gave. The empty string is useful too: it points DS:DX
  // at the buffer for calls that write there, such as 38h and 3Fh.
  if (name) {
    std::snprintf(buffers.name, sizeof buffers.name, "%s", name);
    r.x.dx = static_cast<std::uint16_t>(far_offset(buffers.name));
  }
  // The same structures serve as input and output, so `s` holds the segments after the call; 35h
  // answers in ES that way.
  intdosx(&r, &r, &s);
  if (out) *out = s;
  return r;
}

// An open handle on `name`, mode `al`.
std::uint16_t open(const char* name, std::uint8_t al = 2) {
  // Mode 2 opens for reading and writing, mode 0 for reading. The handle is not closed here, so it
  // stays open unless the test closes it.
  const REGS r = int21({.ax = static_cast<std::uint16_t>(0x3D00 | al)}, name);
  EXPECT_EQ(r.x.cflag, 0) << name;
  return r.x.ax;
}

// One call and what it must answer. An output register that is left out of a row is empty and is
// not compared.
struct Row {
  const char* what;
  Registers in;
  const char* name;
  bool carry;
  std::optional<std::uint16_t> ax, bx, cx, dx;
};

void check(const Row& row) {
  const REGS r = int21(row.in, row.name);
  EXPECT_EQ(r.x.cflag != 0, row.carry) << row.what << " (AX " << std::hex << r.x.ax << ")";
  // The expected values are held by reference, which is sound because `row` outlives the array.
  // The order AX, BX, CX, DX must match the letters "ABCD" used in the message.
  const std::pair<const std::optional<std::uint16_t>&, std::uint16_t> outs[] = {
      {row.ax, r.x.ax}, {row.bx, r.x.bx}, {row.cx, r.x.cx}, {row.dx, r.x.dx}};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!outs[i].first) continue;
    EXPECT_EQ(outs[i].second, *outs[i].first) << row.what << ": "
                                              << "ABCD"[i] << "X";
  }
}

// Fills the place of a register that is not compared when a later one is, as in a row that checks
// CX but neither AX nor BX.
constexpr std::nullopt_t any = std::nullopt;

TEST(Int21, CallsAnswerAsDos33Does) {
  // The rows run in order and lean on each other: 59h reports the error of the row before it, 54h
  // reads what 2Eh set, and 440Fh gives the floppy drive back to A: at the end. Packed values read
  // by halves: 0x1E03 is AL 3 and AH 30 for version 3.30, and the date 0x021E is month 2, day 30.
  const Row rows[] = {
      {"30h version 3.30", {.ax = 0x3000}, nullptr, false, 0x1E03, 0x0000, 0x0000},
      {"3Dh a missing drive in the path", {.ax = 0x3D00}, "Q:\\X", true, 3},
      {"3Bh a missing drive in the path", {.ax = 0x3B00}, "Q:\\X", true, 3},
      {"47h a missing drive", {.ax = 0x4700, .dx = 17}, nullptr, true, 15},
      {"3Dh an over-long name is cut to 8.3", {.ax = 0x3D00}, "TOOLONGNAME.TEXT", false},
      {"43h an over-long name is cut to 8.3", {.ax = 0x4300}, "c:\\sub\\inner.txts", false, any, any, 0x20},
      {"3Dh a trailing blank is no part of the name", {.ax = 0x3D00}, "EXIST.TXT ", false},
      {"39h a trailing backslash", {.ax = 0x3900}, "NEWD2\\", true, 3},
      {"4Eh a trailing backslash", {.ax = 0x4E00, .cx = 0x10}, "SUB\\", true, 3},
      {"3Bh the root with its backslash", {.ax = 0x3B00}, "C:\\", false},
      {"3Dh access code 3", {.ax = 0x3D03}, "EXIST.TXT", true, 12},
      {"39h a name that is there", {.ax = 0x3900}, "SUB", true, 5},
      {"47h AX 0100h on success", {.ax = 0x4700}, nullptr, false, 0x0100},
      {"5Bh a name that is there", {.ax = 0x5B00}, "EXIST.TXT", true, 0x50},
      {"59h what the last error was", {.ax = 0x5900}, nullptr, false, 0x50, 0x0C03, any},
      {"5Bh a new name", {.ax = 0x5B00}, "D:NEWFILE.TXT", false},
      {"3Dh a missing file", {.ax = 0x3D00}, "MISSING.TXT", true, 2},
      {"59h file not found: not found, ask the user, a disk", {.ax = 0x5900}, nullptr, false, 2, 0x0803, any},
      {"2Eh verify on", {.ax = 0x2E01}, nullptr, false},
      {"54h verify is on", {.ax = 0x5400}, nullptr, false, 0x5401},
      {"2Eh verify off", {.ax = 0x2E00}, nullptr, false},
      {"54h verify is off", {.ax = 0x5400}, nullptr, false, 0x5400},
      {"67h room for 40 handles", {.ax = 0x6700, .bx = 40}, nullptr, false},
      {"67h more handles than DOS has", {.ax = 0x6700, .bx = 300}, nullptr, true, 8},
      {"4408h A: is removable", {.ax = 0x4408, .bx = 1}, nullptr, false, 0},
      {"4408h C: is fixed", {.ax = 0x4408, .bx = 3}, nullptr, false, 1},
      {"4408h no drive", {.ax = 0x4408, .bx = 17}, nullptr, true, 15},
      {"4409h C: is local", {.ax = 0x4409, .bx = 3}, nullptr, false, any, any, any, 0},
      {"440Eh the single drive is A: now", {.ax = 0x440E, .bx = 2}, nullptr, false, 0x4401},
      {"440Fh it becomes B:", {.ax = 0x440F, .bx = 2}, nullptr, false, 0x4402},
      {"440Eh it is B: now", {.ax = 0x440E, .bx = 1}, nullptr, false, 0x4402},
      {"440Fh A: again", {.ax = 0x440F, .bx = 1}, nullptr, false, 0x4401},
      {"440Eh C: has one letter", {.ax = 0x440E, .bx = 3}, nullptr, false, 0x4400},
      {"4400h standard output is the console", {.ax = 0x4400, .bx = 1}, nullptr, false, any, any, any, 0x80D3},
      {"4401h binary mode for standard output", {.ax = 0x4401, .bx = 1, .dx = 0x00F3}, nullptr, false},
      {"4400h says binary mode", {.ax = 0x4400, .bx = 1}, nullptr, false, any, any, any, 0x80F3},
      {"4401h back to text mode", {.ax = 0x4401, .bx = 1, .dx = 0x00D3}, nullptr, false},
      {"4401h DH must be 0", {.ax = 0x4401, .bx = 1, .dx = 0x80D3}, nullptr, true, 1},
      {"4407h the console is ready for output", {.ax = 0x4407, .bx = 1}, nullptr, false, 0x44FF},
      {"440Ah standard output is local", {.ax = 0x440A, .bx = 1}, nullptr, false, any, any, any, 0x00D3},
      {"4402h is not there", {.ax = 0x4402, .bx = 1}, nullptr, true, 1},
      {"2Bh 30 February", {.ax = 0x2B00, .cx = 2027, .dx = 0x021E}, nullptr, false, 0x2BFF},
      {"2Bh before 1980", {.ax = 0x2B00, .cx = 1979, .dx = 0x0101}, nullptr, false, 0x2BFF},
      {"2Dh hour 24", {.ax = 0x2D00, .cx = 0x1800}, nullptr, false, 0x2DFF},
      {"0Dh disk reset", {.ax = 0x0D00}, nullptr, false},
      {"38h the USA", {.ax = 0x3800}, "", false, any, 1},
      {"38h set the USA", {.ax = 0x38FF, .bx = 1, .dx = 0xFFFF}, nullptr, false, any, 1},
      {"38h another country", {.ax = 0x3831}, nullptr, true, 2},
      {"6Ch a function DOS 3.3 has not", {.ax = 0x6C00}, nullptr, true, 1},
  };
  for (const Row& row : rows) check(row);
}

TEST(Int21, CountryConventionsAndThePspAreDosFigures) {
  // The empty name makes DS:DX point at buffers.name, where the call leaves the table examined
  // below.
  check({"38h the current country", {.ax = 0x3800}, "", false, any, 1});
  const auto* info = reinterpret_cast<const std::uint8_t*>(buffers.name);
  // The table's words are stored low byte first. Its separators are strings ending in a zero byte,
  // so each can be compared as a C string at its offset.
  EXPECT_EQ(info[0] | info[1] << 8, 0);  // month-day-year
  EXPECT_STREQ(reinterpret_cast<const char*>(info + 2), "$");
  EXPECT_STREQ(reinterpret_cast<const char*>(info + 7), ",");   // thousands
  EXPECT_STREQ(reinterpret_cast<const char*>(info + 9), ".");   // decimals
  EXPECT_STREQ(reinterpret_cast<const char*>(info + 11), "-");  // date
  EXPECT_STREQ(reinterpret_cast<const char*>(info + 13), ":");  // time
  EXPECT_EQ(info[16], 2);                                       // currency digits
  EXPECT_EQ(info[17], 0);                                       // 12-hour clock
  EXPECT_STREQ(reinterpret_cast<const char*>(info + 22), ",");  // list separator

  const REGS psp = int21({.ax = 0x6200});
  // The PSP takes 256 bytes, which is 0x10 paragraphs of 16, and lies directly below the first
  // segment of the memory pool.
  EXPECT_EQ(psp.x.bx, kitpc::the_machine().dos_memory().first_segment() - 0x10);
}

TEST(Int21, VectorsAreTheTableOfGetvectAndSetvect) {
  disk();
  const VectorKept kept(0x60);
  // Static because the handler must convert to a plain function pointer, which a lambda with
  // captures cannot do.
  static int calls = 0;
  const interrupt_handler handler = [](REGS*) { ++calls; };
  REGS r{};
  r.x.ax = 0x2560;
  SREGS s{};
  const void* code = reinterpret_cast<const void*>(handler);
  // 25h takes the handler in DS:DX. int21() would set DS to the segment of the buffers, so this
  // call goes to intdosx directly.
  s.ds = static_cast<std::uint16_t>(far_segment(code));
  r.x.dx = static_cast<std::uint16_t>(far_offset(code));
  intdosx(&r, &r, &s);
  EXPECT_EQ(getvect(0x60), handler);
  // Calling through the vector shows that the table filled by 25h is the one int86 uses, not just
  // one that getvect can read.
  int86(0x60, &r, &r);
  EXPECT_EQ(calls, 1);

  SREGS out{};
  const REGS got = int21({.ax = 0x3560}, nullptr, &out);
  // ES:BX is turned back into a host pointer before comparing, as different segment and offset
  // pairs can name the same address.
  EXPECT_EQ(host_pointer(out.es, got.x.bx), code);
  // A null handler reads back as the far pointer 0:0, checked in both halves.
  setvect(0x60, nullptr);
  const REGS none = int21({.ax = 0x3560}, nullptr, &out);
  EXPECT_EQ(out.es, 0);
  EXPECT_EQ(none.x.bx, 0);
}

TEST(Int21, DateAndTimeAreTheMachinesClockMovedOnlyForDos) {
  // A headless run's day begins on Tuesday 1 January 1980 at midnight.
  check({"2Ah the first day", {.ax = 0x2A00}, nullptr, false, 0x2A02, any, 1980, 0x0101});
  // This holds as long as no earlier test has set the clock or let it run for a minute. The bad
  // dates and times tried above are refused and leave it alone.
  check({"2Ch midnight", {.ax = 0x2C00}, nullptr, false, any, any, 0x0000});
  // DX is month and day: 0x0C is 12 and 0x1F is 31. The date is not put back, so tests that run
  // later find the clock moved.
  check({"2Bh 31 December 2026", {.ax = 0x2B00, .cx = 2026, .dx = 0x0C1F}, nullptr, false, 0x2B00});
  // CX 0x173B is 23 hours 59 minutes, and DX 0x3A32 is 58 seconds 50 hundredths.
  check({"2Dh 23:59:58.50", {.ax = 0x2D00, .cx = 0x173B, .dx = 0x3A32}, nullptr, false, 0x2D00});
  check({"2Ah a Thursday", {.ax = 0x2A00}, nullptr, false, 0x2A04, any, 2026, 0x0C1F});
  // 23:59:58.50 and 2000 ms make 00:00:00.50 of the next day, so the date, the year and the day of
  // the week all have to turn over.
  delay(2000);  // the machine's clock goes on from where DOS set it
  check({"2Ah the next day, a Friday", {.ax = 0x2A00}, nullptr, false, 0x2A05, any, 2027, 0x0101});
  const REGS t = int21({.ax = 0x2C00});
  EXPECT_EQ(t.x.cx, 0x0000);
  EXPECT_EQ(t.h.dh, 0);
  // The hundredths are at least the 50 carried over; a little more is accepted because the clock
  // may have moved on between the calls.
  EXPECT_GE(t.h.dl, 50);
}

// Searches: every name found, "NAME:attrib", or "error N".
std::vector<std::string> search(const char* pattern, std::uint16_t attrib) {
  disk();  // before far_offset makes the machine
  // 4Eh and 4Fh leave each match in the transfer area, with the attribute at offset 21 and the
  // name, ended by a zero, at offset 30.
  int21({.ax = 0x1A00, .dx = static_cast<std::uint16_t>(far_offset(buffers.buffer))});  // the transfer area
  std::vector<std::string> names;
  REGS r = int21({.ax = 0x4E00, .cx = attrib}, pattern);
  if (r.x.cflag) return {"error " + std::to_string(r.x.ax)};
  for (;;) {
    // Room for the colon, two hex digits and the closing zero, such as ":20".
    char shown[4];
    std::snprintf(shown, sizeof shown, ":%02x", buffers.buffer[21]);
    names.push_back(reinterpret_cast<const char*>(buffers.buffer + 30) + std::string(shown));
    // 4Fh takes no pointer from the caller: it goes on from the search state in the transfer area,
    // so nothing may write to buffers.buffer within this loop.
    REGS next{};
    next.x.ax = 0x4F00;
    intdos(&next, &next);
    if (next.x.cflag) {
      // Error 18 means no more files and is the normal end here. When the first call finds
      // nothing, the same code comes back as the single entry "error 18".
      EXPECT_EQ(next.x.ax, 18);
      return names;
    }
  }
}

TEST(Int21, SearchesTakeTheLabelWithOtherEntriesAndFindDevices) {
  // The full listing of C: depends on the tests before this one adding nothing to its root and
  // changing no attributes; the new file of the 5Bh row goes to D:. Attribute bits add up: 0x08 is
  // the label, 0x10 a directory, 0x20 archive, and devices show 0x40.
  const struct {
    const char* pattern;
    std::uint16_t attrib;
    std::vector<std::string> names;
  } cases[] = {
      {"*.*", 0x3F, {"KITDISK:08", "DATA.BIN:20", "EXIST.TXT:20", "SUB:10", "TOOLONGN.TEX:20"}},
      {"E*.*", 0x18, {"EXIST.TXT:20"}},  // the label's name must match too
      {"*.*", 0x08, {"KITDISK:08"}},
      {"SUB\\*.*", 0x3F, {".:10", "..:10", "INNER.TXT:20"}},
      {"NUL", 0, {"NUL:40"}},
      {"C:\\SUB\\CON.TXT", 0, {"CON:40"}},
      {"TOOLONGNAME.*", 0, {"TOOLONGN.TEX:20"}},
      {"EXIST.TXT ", 0, {"EXIST.TXT:20"}},
  };
  for (const auto& c : cases) EXPECT_EQ(search(c.pattern, c.attrib), c.names) << c.pattern;
}

TEST(Int21, HiddenSystemAndArchiveAreKeptBesideTheHostFile) {
  const Int21Disk& d = disk();
  // A trial attribute on the very file used below finds out whether the host can store one;
  // without that the rest could not hold, so the test is skipped.
  if (::setxattr((d.c / "DATA.BIN").c_str(), "user.probe", "1", 1, 0) != 0)
    GTEST_SKIP() << "the file system of the tests' directory has no extended attributes";
  ::removexattr((d.c / "DATA.BIN").c_str(), "user.probe");
  check({"43h set hidden and system", {.ax = 0x4301, .cx = 0x06}, "DATA.BIN", false});
  check({"43h they are kept", {.ax = 0x4300}, "DATA.BIN", false, any, any, 0x06});
  char value[16] = {};
  // The stored value has no closing zero of its own. Reading one byte less than the zeroed array
  // holds leaves one there for the string comparison.
  ASSERT_GT(::getxattr((d.c / "DATA.BIN").c_str(), "user.DOSATTRIB", value, sizeof value - 1), 0);
  EXPECT_STREQ(value, "0x6");
  // DATA.BIN is the one name on the disk that fits the pattern, so an empty result means that it
  // was passed over for being hidden and system.
  EXPECT_EQ(search("D*.*", 0), (std::vector<std::string>{"error 18"}));  // a normal search passes them over
  EXPECT_EQ(search("D*.*", 0x06), (std::vector<std::string>{"DATA.BIN:06"}));
  check({"3Dh a hidden file opens", {.ax = 0x3D00}, "DATA.BIN", false});
  // 0x21 is read-only (0x01) and archive (0x20). Hidden and system are not in it, so this call
  // clears them as well.
  check({"43h set read-only and archive", {.ax = 0x4301, .cx = 0x21}, "DATA.BIN", false});
  check({"43h read-only is the host's write bits", {.ax = 0x4300}, "DATA.BIN", false, any, any, 0x21});
  EXPECT_EQ(fs::status(d.c / "DATA.BIN").permissions() & fs::perms::owner_write, fs::perms::none);
  // Archive alone is the default and read-only lives in the host's permissions, so nothing is left
  // to store and the extended attribute is gone.
  EXPECT_LT(::getxattr((d.c / "DATA.BIN").c_str(), "user.DOSATTRIB", value, sizeof value), 0);  // the usual: none kept
  check({"3Ch a new hidden file", {.ax = 0x3C00, .cx = 0x02}, "SECRET.TXT", false});
  // The file was created with 0x02, yet reads back as 0x22, because a new file gets the archive
  // bit as well.
  check({"43h it is hidden and to be backed up", {.ax = 0x4300}, "SECRET.TXT", false, any, any, 0x22});
}

TEST(Int21, ASeekBeforeTheStartIsToldAndTheReadAfterItFails) {
  // Mode 0 matters: the test before this one can leave DATA.BIN read-only, and the default mode 2
  // asks for writing too.
  const std::uint16_t h = open("DATA.BIN", 0);
  // The offset is the signed 32-bit CX:DX, here 0xFFFFFFFB or -5. The new position comes back in
  // DX:AX, hence AX 0xFFFB and DX 0xFFFF.
  check({"42h to -5", {.ax = 0x4200, .bx = h, .cx = 0xFFFF, .dx = 0xFFFB}, nullptr, false, 0xFFFB, any, any, 0xFFFF});
  check({"3Fh there", {.ax = 0x3F00, .bx = h, .cx = 4}, "", true, 5});
  // The failed read did not move the position: -5 + 8 is 3, and the next read starts at the digit
  // 3.
  check({"42h on by 8 from there", {.ax = 0x4201, .bx = h, .dx = 8}, nullptr, false, 3, any, any, 0});
  check({"3Fh reads from 3", {.ax = 0x3F00, .bx = h, .cx = 4}, "", false, 4});
  EXPECT_EQ(std::string(buffers.name, 4), "3456");
  // The file has 10 bytes, so 11 back from its end is -1, which is 0xFFFF in both AX and DX.
  check({"42h 11 back from the end",
         {.ax = 0x4202, .bx = h, .cx = 0xFFFF, .dx = 0xFFF5},
         nullptr,
         false,
         0xFFFF,
         any,
         any,
         0xFFFF});
  check({"42h to the end", {.ax = 0x4202, .bx = h}, nullptr, false, 10, any, any, 0});
  // Reading at the end of the file is no error: the carry stays clear and AX is 0.
  check({"3Fh nothing more", {.ax = 0x3F00, .bx = h, .cx = 4}, "", false, 0});
}

TEST(Int21, LocksRefuseOverlapsAndGoWithTheirFile) {
  // Two handles on one file, since a lock belongs to the handle that took it and the other one
  // must be refused.
  const std::uint16_t one = open("EXIST.TXT"), two = open("EXIST.TXT");
  // CX:DX is the start and SI:DI the length, so .dx = 5, .di = 10 is bytes 5 to 14. The rows must
  // keep their order: `two` ends up with 0-9 and 10-19, and closing it frees both, so `one` can
  // lock 0-19. Handle 19 has to be unused, although earlier tests leave handles open.
  const Row rows[] = {
      {"lock 0-9", {.ax = 0x5C00, .bx = one, .di = 10}, nullptr, false},
      {"lock 5-14 by another handle", {.ax = 0x5C00, .bx = two, .dx = 5, .di = 10}, nullptr, true, 0x21},
      {"lock 10-19 beside it", {.ax = 0x5C00, .bx = two, .dx = 10, .di = 10}, nullptr, false},
      {"unlock a region not locked so", {.ax = 0x5C01, .bx = one, .di = 5}, nullptr, true, 0x21},
      {"unlock another handle's", {.ax = 0x5C01, .bx = one, .dx = 10, .di = 10}, nullptr, true, 0x21},
      {"unlock 0-9", {.ax = 0x5C01, .bx = one, .di = 10}, nullptr, false},
      {"lock 0-9 again", {.ax = 0x5C00, .bx = two, .di = 10}, nullptr, false},
      {"close the handle that holds both", {.ax = 0x3E00, .bx = two}, nullptr, false},
      {"its locks went with it", {.ax = 0x5C00, .bx = one, .di = 20}, nullptr, false},
      {"lock a device", {.ax = 0x5C00, .bx = 1, .di = 1}, nullptr, true, 5},
      {"lock a handle not open", {.ax = 0x5C00, .bx = 19, .di = 1}, nullptr, true, 6},
      {"5C02h", {.ax = 0x5C02, .bx = one}, nullptr, true, 1},
  };
  for (const Row& row : rows) check(row);
}

TEST(Int21, TemporaryFilesHaveNewNamesInTheDirectoryGiven) {
  const Int21Disk& d = disk();
  std::set<std::string> names;
  // The same directory comes twice to show that names do not repeat, then once without its
  // backslash, which the call has to add itself.
  for (const char* dir : {"C:\\SUB\\", "C:\\SUB\\", "C:\\SUB"}) {
    const REGS r = int21({.ax = 0x5A00, .cx = 0}, dir);
    ASSERT_EQ(r.x.cflag, 0) << dir;
    const std::string full = buffers.name;
    ASSERT_EQ(full.rfind("C:\\SUB\\", 0), 0u) << full;
    // "C:\SUB\" is 7 characters long, so what follows is the name that was made up: eight
    // characters with no extension.
    const std::string name = full.substr(7);
    EXPECT_EQ(name.size(), 8u);
    EXPECT_TRUE(fs::exists(d.c / "SUB" / name)) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 3u);
  check({"5Ah in a missing directory", {.ax = 0x5A00}, "C:\\NOPE\\", true, 3});
}

TEST(Int21, FreeSpaceFitsTheProductA16BitProgramMakes) {
  disk();
  // Drive numbers count from 1 for A:, so 3 is C: and 4 is D:.
  for (const std::uint16_t drive : {1, 3, 4}) {  // a floppy, the host's own space, a disk of 2 GB
    const REGS r = int21({.ax = 0x3600, .dx = drive});
    ASSERT_EQ(r.x.cflag, 0);
    EXPECT_LE(r.x.ax, 128) << drive;
    // AX is sectors per cluster, BX the free clusters, CX bytes per sector and DX all clusters.
    // The product must fit a signed 32-bit long; the test multiplies in 64 bits so that an answer
    // too large cannot wrap and pass.
    EXPECT_LE(std::uint64_t{r.x.ax} * r.x.bx * r.x.cx, 0x7FFFFFFFu) << drive;
    EXPECT_LE(std::uint64_t{r.x.ax} * r.x.dx * r.x.cx, 0x7FFFFFFFu) << drive;
  }
  check({"36h A: is a 1.44 MB floppy", {.ax = 0x3600, .dx = 1}, nullptr, false, 1, any, 512, 2880});
  // 64 * 512 * 65535 is 2147450880, one cluster of 32768 bytes short of 2 GB and so still within a
  // signed long.
  check({"36h D: is 2 GB, told as DOS tells it", {.ax = 0x3600, .dx = 4}, nullptr, false, 64, 65535, 512, 65535});
}

TEST(Int21, ParseFileNameFillsTheFcb) {
  disk();
  const struct {
    const char* text;
    // Bit 0 asks for leading separators to be skipped; bits 1 to 3 keep the FCB's drive, name and
    // extension where the text has none.
    std::uint8_t al;
    // AL answers 0 for a plain name, 1 when it holds wildcards and 0xFF for a drive that does not
    // exist. The FCB is filled in even then: q: still gives drive 17.
    std::uint16_t ax;
    // The length 12 is spelled out because many of these begin with a zero byte. "\x11" stands
    // apart from "FILE" since F is a hex digit and would join the escape.
    std::string fcb;    // drive, name, extension
    // The count covers all the text used up, even what was cut off: toolongname.text moves SI by
    // 16 although 11 characters are stored.
    std::size_t after;  // SI moved on by
  } cases[] = {
      {"readme.txt rest", 0x00, 0x2900, std::string("\0README  TXT", 12), 10},
      {"  a:prog.c", 0x00, 0x2900, std::string("\1PROG    C  ", 12), 10},
      {";,b:*.doc", 0x01, 0x2901, std::string("\2????????DOC", 12), 9},
      {"q:file", 0x00, 0x29FF,
       std::string("\x11"
                   "FILE       ",
                   12),
       6},
      {"toolongname.text", 0x00, 0x2900, std::string("\0TOOLONGNTEX", 12), 16},
      {"f?le.*", 0x00, 0x2901, std::string("\0F?LE    ???", 12), 6},
      {"", 0x00, 0x2900, std::string("\0           ", 12), 0},
      {"", 0x0E, 0x2900,
       std::string("\x7F"
                   "KEEPNAMEEXT",
                   12),
       0},  // drive, name and extension kept
      {"name/x", 0x00, 0x2900, std::string("\0NAME       ", 12), 4},
  };
  for (const auto& c : cases) {
    // The FCB starts out with recognisable contents, so a field that was kept can be told from one
    // that was filled with blanks.
    std::memcpy(buffers.second,
                "\x7F"
                "KEEPNAMEEXT",
                12);
    std::snprintf(reinterpret_cast<char*>(buffers.buffer), sizeof buffers.buffer, "%s", c.text);
    const std::uint16_t si = static_cast<std::uint16_t>(far_offset(buffers.buffer));
    const REGS r = int21({.ax = static_cast<std::uint16_t>(0x2900 | c.al)});
    EXPECT_EQ(r.x.ax, c.ax) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffers.second), 12), c.fcb) << c.text;
    EXPECT_EQ(r.x.si - si, c.after) << c.text;
  }
}

TEST(Int21, FcbsOpenCreateReadWriteRenameAndDeleteRecords) {
  const Int21Disk& d = disk();
  std::uint8_t* const fcb = buffers.second;
  const std::uint16_t at_fcb = static_cast<std::uint16_t>(far_offset(fcb));
  // No name is passed, so DX stays the address of the FCB.
  const auto fcb_call = [&](std::uint8_t ah, std::uint16_t cx = 0) {
    return int21({.ax = static_cast<std::uint16_t>(ah << 8), .cx = cx, .dx = at_fcb});
  };
  // Clears the whole FCB, then has 29h fill in drive and name. The text goes through
  // buffers.buffer, so parsing overwrites whatever the transfer area held.
  const auto parse = [&](const char* name) {
    std::memset(fcb, 0, sizeof buffers.second);
    std::snprintf(reinterpret_cast<char*>(buffers.buffer), sizeof buffers.buffer, "%s", name);
    int21({.ax = 0x2900});
  };
  // To be used after each open or create, which set the record size to 128 as the check after 0Fh
  // shows.
  const auto record_size = [&](std::uint16_t size) {
    fcb[14] = static_cast<std::uint8_t>(size);
    fcb[15] = static_cast<std::uint8_t>(size >> 8);
  };
  // The field starts at the odd offset 33, so the number is copied bytewise rather than stored
  // through a pointer.
  const auto random_record = [&](std::uint32_t n) { std::memcpy(fcb + 33, &n, 4); };
  const auto area = [&](std::size_t n) { return std::string(reinterpret_cast<const char*>(buffers.buffer), n); };
  int21({.ax = 0x1A00, .dx = static_cast<std::uint16_t>(far_offset(buffers.buffer))});

  parse("C:RECORDS.DAT");
  EXPECT_EQ(fcb_call(0x16).h.al, 0x00);  // create
  record_size(10);
  for (const char fill : {'A', 'B'}) {
    std::memset(buffers.buffer, fill, 10);
    EXPECT_EQ(fcb_call(0x15).h.al, 0x00);  // write the next record
  }
  EXPECT_EQ(fcb[32], 2);  // the current record moved on
  EXPECT_EQ(fcb_call(0x10).h.al, 0x00);
  EXPECT_EQ(read_host(d.c / "RECORDS.DAT"), "AAAAAAAAAABBBBBBBBBB");

  EXPECT_EQ(fcb_call(0x0F).h.al, 0x00);  // open
  EXPECT_EQ(fcb[0], 3);                  // the drive it is on
  EXPECT_EQ(fcb[14] | fcb[15] << 8, 128);
  EXPECT_EQ(fcb[16], 20);  // its size
  record_size(10);
  // Records count from 0: with 10 bytes each, record 1 is bytes 10 to 19, the B's.
  random_record(1);
  EXPECT_EQ(fcb_call(0x21).h.al, 0x00);  // read the random record
  EXPECT_EQ(area(10), "BBBBBBBBBB");
  // A random read sets the current record to the one it read but does not step past it, so the
  // sequential read returns record 1 again and the one after meets the end.
  EXPECT_EQ(fcb_call(0x14).h.al, 0x00);  // the next in turn is the same
  EXPECT_EQ(fcb_call(0x14).h.al, 0x01);  // then the end
  EXPECT_EQ(fcb_call(0x23).h.al, 0x00);  // the size in records
  // 20 bytes in records of 10 are 2 records, and the call leaves that count in the random record
  // field.
  EXPECT_EQ(fcb[33], 2);
  record_size(8);
  // With records of 8 bytes, record 2 starts at byte 16; 4 bytes remain and zeros fill the other
  // 4.
  random_record(2);
  EXPECT_EQ(fcb_call(0x21).h.al, 0x03);  // a part of a record, padded
  EXPECT_EQ(area(8), std::string("BBBB\0\0\0\0", 8));
  record_size(10);
  random_record(0);
  const REGS block = fcb_call(0x27, 5);  // a block of records
  // Five records were asked for and two are there: AL tells of the end and CX how many were read.
  EXPECT_EQ(block.h.al, 0x01);
  EXPECT_EQ(block.x.cx, 2);
  EXPECT_EQ(area(20), "AAAAAAAAAABBBBBBBBBB");
  EXPECT_EQ(fcb[33], 2);  // the random record moved on by the block
  random_record(1);
  // Writing no records sets the length to random record times record size: 1 * 10, so the B's are
  // cut off.
  EXPECT_EQ(fcb_call(0x28, 0).h.al, 0x00);  // no records: the file ends there
  EXPECT_EQ(fcb_call(0x10).h.al, 0x00);
  EXPECT_EQ(read_host(d.c / "RECORDS.DAT"), "AAAAAAAAAA");
  EXPECT_EQ(fcb_call(0x10).h.al, 0xFF);  // closed already

  // For a rename the new name sits at offset 17, over fields an open FCB uses, so the file is
  // closed first. The old name at offset 1 is still RECORDS.DAT, and the three ? take its DAT.
  std::memcpy(fcb + 17, "RENAMED ???", 11);  // ? keeps the old name's character
  EXPECT_EQ(fcb_call(0x17).h.al, 0x00);
  EXPECT_TRUE(fs::exists(d.c / "RENAMED.DAT"));
  parse("RENAME??.*");
  EXPECT_EQ(fcb_call(0x13).h.al, 0x00);  // delete, wildcards too
  EXPECT_FALSE(fs::exists(d.c / "RENAMED.DAT"));
  EXPECT_EQ(fcb_call(0x13).h.al, 0xFF);
  EXPECT_EQ(fcb_call(0x0F).h.al, 0xFF);
}

}  // namespace
