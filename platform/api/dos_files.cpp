// The operations of io.h, each the one DOS function it names.
#include "api/dos_files.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include <ctime>
#include <optional>

#include "api/interrupts.h"
#include "api/the_machine.h"
#include "bios/bios_state.h"
#include "bios/memory_map.h"
#include "io.h"
#include "pc.h"

namespace {

using kitpc::DosCall;

// The 64 KB windows of host memory that far pointers have named, by segment
// from C000h on, where the PC has neither DOS's memory nor the video memory
// nor the ROM of the BIOS; 0 stands for no memory.
std::vector<std::uintptr_t> far_windows;
constexpr unsigned first_window_segment = 0xC000, window_segments = 0x3000;
// The segment registers, as intdosx last set them.
SREGS segments{};

// DOS's clock from the machine's: a headless run's day begins on 1 January
// 1980 at midnight, as a PC without a clock card's did, so that a scripted
// run reads the same times each time; a run on the real clock reads the
// host's local time.
std::int64_t machine_local_time_us() {
  kitpc::Machine& m = kitpc::the_machine();
  constexpr std::int64_t first_day_us = 315'532'800LL * 1'000'000;
  if (m.virtual_time()) return first_day_us + m.now_us();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return (static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff) * 1'000'000 + now.tv_nsec / 1000;
}

kitpc::DosFiles& dos() {
  kitpc::Machine& m = kitpc::the_machine();
  kitpc::DosFiles& files = m.dos();
  if (!files.console_write) {
    files.console_write = [](std::string_view text) {
      for (const char c : text) pc_putchar(static_cast<unsigned char>(c));
    };
    files.console_read = [] { return getch(); };
    files.console_ready = [] { return kbhit() != 0; };
    files.console_flush = [] {
      while (kbhit()) getch();
    };
    files.break_pressed = [] {
      REGS r{};
      int86(0x23, &r, &r);
    };
    files.local_time_us = machine_local_time_us;
    files.floppy_letter = []() -> std::optional<int> {
      kitpc::Machine& pc = kitpc::the_machine();
      if (pc.bios().floppies != 1) return std::nullopt;
      return kitpc::read_memory(pc, kitpc::single_floppy_byte) & 1;
    };
    files.set_floppy_letter = [](int letter) {
      kitpc::write_memory(kitpc::the_machine(), kitpc::single_floppy_byte, static_cast<std::uint8_t>(letter));
    };
    // The program's PSP, the 256 bytes below the memory it was given.
    files.psp_segment = static_cast<std::uint16_t>(m.dos_memory().first_segment() - 0x10);
  }
  return files;
}

// One DOS call: AH the function, AL its sub-function. Gives its error code.
unsigned dos_call(DosCall& c) {
  kitpc::the_machine().tick();
  dos().call(c);
  return c.carry ? c.ax : 0;
}

DosCall function(std::uint8_t ah, std::uint8_t al = 0) {
  DosCall c;
  c.ax = static_cast<std::uint16_t>((ah << 8) | al);
  return c;
}

unsigned path_call(std::uint8_t ah, const char* path, std::uint16_t cx = 0, std::uint8_t al = 0) {
  DosCall c = function(ah, al);
  c.ds_dx = const_cast<char*>(path);
  c.cx = cx;
  return dos_call(c);
}

unsigned handle_result(DosCall& c, int* handle) {
  const unsigned error = dos_call(c);
  if (!error && handle) *handle = c.ax;
  return error;
}

// Function 3Fh (read) or 40h (write) of up to 64 KB less one at `buffer`;
// `done` is the bytes moved, none on an error.
unsigned transfer_call(std::uint8_t ah, int handle, void* buffer, unsigned count, unsigned* done) {
  DosCall c = function(ah);
  c.bx = static_cast<std::uint16_t>(handle);
  c.cx = static_cast<std::uint16_t>(count > 0xFFFF ? 0xFFFF : count);
  c.ds_dx = buffer;
  const unsigned error = dos_call(c);
  if (done) *done = error ? 0 : c.ax;
  return error;
}

// Function 4Eh or 4Fh into `found`, the program's own transfer area kept.
unsigned search(DosCall& c, find_t* found) {
  DosCall get = function(0x2F), set = function(0x1A);
  dos().call(get);
  set.ds_dx = found;
  dos().call(set);
  const unsigned error = dos_call(c);
  set.ds_dx = get.es_bx;
  dos().call(set);
  return error;
}

}  // namespace

unsigned _dos_open(const char* path, unsigned mode, int* handle) {
  DosCall c = function(0x3D, static_cast<std::uint8_t>(mode));
  c.ds_dx = const_cast<char*>(path);
  return handle_result(c, handle);
}

unsigned _dos_creat(const char* path, unsigned attrib, int* handle) {
  DosCall c = function(0x3C);
  c.ds_dx = const_cast<char*>(path);
  c.cx = static_cast<std::uint16_t>(attrib);
  return handle_result(c, handle);
}

unsigned _dos_read(int handle, void* buffer, unsigned count, unsigned* done) {
  return transfer_call(0x3F, handle, buffer, count, done);
}

unsigned _dos_write(int handle, const void* buffer, unsigned count, unsigned* done) {
  return transfer_call(0x40, handle, const_cast<void*>(buffer), count, done);
}

unsigned _dos_close(int handle) {
  DosCall c = function(0x3E);
  c.bx = static_cast<std::uint16_t>(handle);
  return dos_call(c);
}

unsigned _dos_seek(int handle, long offset, int origin, long* position) {
  DosCall c = function(0x42, static_cast<std::uint8_t>(origin));
  c.bx = static_cast<std::uint16_t>(handle);
  const auto o = static_cast<std::uint32_t>(offset);
  c.cx = static_cast<std::uint16_t>(o >> 16);
  c.dx = static_cast<std::uint16_t>(o & 0xFFFF);
  const unsigned error = dos_call(c);
  if (!error && position) *position = static_cast<long>((static_cast<std::uint32_t>(c.dx) << 16) | c.ax);
  return error;
}

unsigned _dos_unlink(const char* path) { return path_call(0x41, path); }

static unsigned rename_call(const char* old_path, const char* new_path, std::uint8_t al) {
  DosCall c = function(0x56, al);
  c.ds_dx = const_cast<char*>(old_path);
  c.es_di = const_cast<char*>(new_path);
  return dos_call(c);
}

unsigned _dos_rename(const char* old_path, const char* new_path) { return rename_call(old_path, new_path, 0); }

unsigned _dos_replace(const char* old_path, const char* new_path) {
  return rename_call(old_path, new_path, kitpc::rename_replacing);
}

unsigned _dos_half_made(const char* path, int half_made) {
  return dos().mark_half_made(path, half_made != 0);
}

unsigned _dos_commit(int handle) {
  DosCall c = function(0x68);
  c.bx = static_cast<std::uint16_t>(handle);
  return dos_call(c);
}

unsigned _dos_getftime(int handle, unsigned* date, unsigned* time) {
  DosCall c = function(0x57, 0);
  c.bx = static_cast<std::uint16_t>(handle);
  const unsigned error = dos_call(c);
  if (!error) {
    if (date) *date = c.dx;
    if (time) *time = c.cx;
  }
  return error;
}

unsigned _dos_setftime(int handle, unsigned date, unsigned time) {
  DosCall c = function(0x57, 1);
  c.bx = static_cast<std::uint16_t>(handle);
  c.dx = static_cast<std::uint16_t>(date);
  c.cx = static_cast<std::uint16_t>(time);
  return dos_call(c);
}

unsigned _dos_getfileattr(const char* path, unsigned* attrib) {
  DosCall c = function(0x43, 0);
  c.ds_dx = const_cast<char*>(path);
  const unsigned error = dos_call(c);
  if (!error && attrib) *attrib = c.cx;
  return error;
}

unsigned _dos_setfileattr(const char* path, unsigned attrib) {
  return path_call(0x43, path, static_cast<std::uint16_t>(attrib), 1);
}

unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* found) {
  DosCall c = function(0x4E);
  c.ds_dx = const_cast<char*>(pattern);
  c.cx = static_cast<std::uint16_t>(attrib);
  return search(c, found);
}

unsigned _dos_findnext(find_t* found) {
  DosCall c = function(0x4F);
  return search(c, found);
}

void _dos_getdrive(unsigned* drive) {
  DosCall c = function(0x19);
  dos_call(c);
  if (drive) *drive = c.al() + 1u;
}

void _dos_setdrive(unsigned drive, unsigned* drives) {
  DosCall c = function(0x0E);
  c.dx = static_cast<std::uint16_t>(drive == 0 ? 0xFF : drive - 1);
  dos_call(c);
  if (drives) *drives = c.al();
}

unsigned _dos_getdiskfree(unsigned drive, diskfree_t* space) {
  DosCall c = function(0x36);
  c.dx = static_cast<std::uint16_t>(drive);
  if (const unsigned error = dos_call(c)) return error;
  if (c.ax == 0xFFFF) return kitpc::dos_invalid_drive;
  if (space) *space = {c.dx, c.bx, c.ax, c.cx};
  return 0;
}

unsigned _dos_mkdir(const char* path) { return path_call(0x39, path); }
unsigned _dos_rmdir(const char* path) { return path_call(0x3A, path); }
unsigned _dos_chdir(const char* path) { return path_call(0x3B, path); }

unsigned _dos_getcwd(unsigned drive, char* buffer) {
  DosCall c = function(0x47);
  c.dx = static_cast<std::uint16_t>(drive);
  c.ds_si = buffer;
  return dos_call(c);
}

unsigned _dos_ioctl_info(int handle, unsigned* info) {
  DosCall c = function(0x44, 0);
  c.bx = static_cast<std::uint16_t>(handle);
  const unsigned error = dos_call(c);
  if (!error && info) *info = c.dx;
  return error;
}

unsigned _dos_dup(int handle, int* copy) {
  DosCall c = function(0x45);
  c.bx = static_cast<std::uint16_t>(handle);
  return handle_result(c, copy);
}

unsigned _dos_dup2(int handle, int target) {
  DosCall c = function(0x46);
  c.bx = static_cast<std::uint16_t>(handle);
  c.cx = static_cast<std::uint16_t>(target);
  return dos_call(c);
}

unsigned far_segment(const volatile void* pointer) {
  if (!pointer) return 0;
  // A block of DOS's memory (farmalloc, allocmem) has its own segment, FP_SEG's.
  if (const std::uint16_t segment = FP_SEG(const_cast<const void*>(pointer))) return segment;
  const std::uintptr_t window = reinterpret_cast<std::uintptr_t>(pointer) & ~std::uintptr_t{0xFFFF};
  for (std::size_t i = 0; i < far_windows.size(); ++i)
    if (far_windows[i] == window) return static_cast<unsigned>(first_window_segment + i);
  if (far_windows.size() >= window_segments) return 0;
  far_windows.push_back(window);
  return static_cast<unsigned>(first_window_segment + far_windows.size() - 1);
}

unsigned far_offset(const volatile void* pointer) {
  const void* p = const_cast<const void*>(pointer);
  if (p && FP_SEG(p)) return FP_OFF(p);
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer) & 0xFFFF);
}

void* host_pointer(unsigned segment, unsigned offset) {
  if (segment >= first_window_segment && segment < first_window_segment + far_windows.size())
    return reinterpret_cast<void*>(far_windows[segment - first_window_segment] + (offset & 0xFFFF));
  // Any segment and offset of DOS's memory, as the PC's addresses alias.
  kitpc::DosMemory& memory = kitpc::the_machine().dos_memory();
  const std::uint32_t linear = (segment << 4) + (offset & 0xFFFF);
  return segment && memory.holds(linear) ? memory.at(linear) : nullptr;
}

int spawnv(int mode, const char* path, const char* const* argv) {
  if (mode != P_WAIT) {
    errno = EINVAL;
    return -1;
  }
  // DOS hands a program its arguments as one command tail: each after a blank.
  std::string tail;
  for (std::size_t i = 1; argv && argv[i]; ++i) tail += std::string(" ") + argv[i];
  if (tail.size() > 126) {
    errno = E2BIG;
    return -1;
  }
  std::uint8_t block[128] = {static_cast<std::uint8_t>(tail.size())};
  std::memcpy(block + 1, tail.data(), tail.size());
  block[1 + tail.size()] = '\r';
  DosCall c = function(0x4B, 0);
  c.ds_dx = const_cast<char*>(path);
  c.command_tail = block;
  if (const unsigned error = dos_call(c)) {
    dos_errno = static_cast<int>(error);
    errno = error == kitpc::dos_file_not_found || error == kitpc::dos_path_not_found ? ENOENT
            : error == 8                                                            ? ENOMEM
                                                                                    : EACCES;
    return -1;
  }
  DosCall code = function(0x4D);
  dos_call(code);
  return code.al();
}

int spawnl(int mode, const char* path, const char* arg0, ...) {
  std::vector<const char*> argv = {arg0};
  va_list args;
  va_start(args, arg0);
  while (arg0) {
    const char* next = va_arg(args, const char*);
    argv.push_back(next);
    if (!next) break;
  }
  va_end(args);
  return spawnv(mode, path, argv.data());
}

int intdosx(union REGS* in, union REGS* out, struct SREGS* segs) {
  segments = *segs;
  const int ax = intdos(in, out);
  *segs = segments;
  return ax;
}

namespace kitpc {

void dos_vector_function(REGS& r) {
  interrupt_handler& vector = interrupt_vector(r.h.al);
  if (r.h.ah == 0x25) {
    vector = reinterpret_cast<interrupt_handler>(host_pointer(segments.ds, r.x.dx));
    return;
  }
  const void* handler = reinterpret_cast<const void*>(vector);
  segments.es = static_cast<std::uint16_t>(far_segment(handler));
  r.x.bx = static_cast<std::uint16_t>(far_offset(handler));
}

bool dos_file_function(REGS& r) {
  const std::uint8_t number = r.h.ah;
  if (!DosFiles::serves(number)) return false;
  DosCall c;
  c.ax = r.x.ax;
  c.bx = r.x.bx;
  c.cx = r.x.cx;
  c.dx = r.x.dx;
  c.si = r.x.si;
  c.di = r.x.di;
  c.ds_dx = host_pointer(segments.ds, r.x.dx);
  c.ds_si = host_pointer(segments.ds, r.x.si);
  c.es_di = host_pointer(segments.es, r.x.di);
  if (number == 0x4B && r.h.al == 0) {
    // The parameter block at ES:BX: the environment's segment, then the
    // command tail's far pointer (offset, segment), then two FCBs.
    const auto* block = static_cast<const std::uint8_t*>(host_pointer(segments.es, r.x.bx));
    if (!block) {
      r.x.ax = kitpc::dos_invalid_memory_address;
      r.x.cflag = 1;
      return true;
    }
    std::uint16_t tail_offset, tail_segment;
    std::memcpy(&tail_offset, block + 2, 2);
    std::memcpy(&tail_segment, block + 4, 2);
    c.command_tail = host_pointer(tail_segment, tail_offset);
  }
  dos().call(c);
  r.x.ax = c.ax;
  r.x.bx = c.bx;
  r.x.cx = c.cx;
  r.x.dx = c.dx;
  r.x.si = c.si;
  r.x.di = c.di;
  r.x.cflag = c.carry ? 1 : 0;
  if (number == 0x06) r.x.flags = static_cast<std::uint16_t>(c.zero ? r.x.flags | FLAG_ZERO : r.x.flags & ~FLAG_ZERO);
  if (number == 0x2F) {
    segments.es = static_cast<std::uint16_t>(far_segment(c.es_bx));
    r.x.bx = static_cast<std::uint16_t>(far_offset(c.es_bx));
  }
  return true;
}

}  // namespace kitpc
