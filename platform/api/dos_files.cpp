// The operations of io.h, each the typed service of the one DOS function
// it names.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "api/program_dos.h"
#include "api/the_machine.h"
#include "io.h"

namespace {

using kitpc::DosError;
using kitpc::DosFiles;

// The 64 KB windows of host memory that far pointers have named, by segment
// from C000h on, where the PC has neither DOS's memory nor the video memory
// nor the ROM of the BIOS; 0 stands for no memory.
std::vector<std::uintptr_t> far_windows;
// Each window takes one segment number, not 64 KB of numbers: the first is C000h, the second
// C001h, up to EFFFh, just below the ROM at F000h. These numbers are tokens that host_pointer
// looks up, so arithmetic between segments means nothing here.
constexpr unsigned first_window_segment = 0xC000, window_segments = 0x3000;

DosFiles& files() { return kitpc::program_dos().files(); }

// One DOS call, as one step of the machine. Gives its error code.
template <class Service>
unsigned dos_call(Service&& service) {
  // One tick for each DOS call, before the service runs.
  kitpc::the_machine().tick();
  return files().serve(service);
}

// A call that gives a handle (or a count) into `*out` when it succeeds.
template <class Service>
unsigned value_call(unsigned* out, Service&& service) {
  // The service fills a local, so the caller's variable keeps its old value when the call fails. A
  // null `out` discards the result.
  std::uint16_t value = 0;
  const unsigned error = dos_call([&] { return service(value); });
  if (!error && out) *out = value;
  return error;
}
template <class Service>
unsigned handle_call(int* handle, Service&& service) {
  // The same as value_call for the functions whose result is an int handle.
  std::uint16_t value = 0;
  const unsigned error = dos_call([&] { return service(value); });
  if (!error && handle) *handle = value;
  return error;
}

// Up to 64 KB less one at a time, as functions 3Fh and 40h move.
std::uint16_t transfer_count(unsigned count) { return static_cast<std::uint16_t>(count > 0xFFFF ? 0xFFFF : count); }

// A search into `found`, the program's own transfer area kept.
template <class Service>
unsigned search(find_t* found, Service&& service) {
  // DOS keeps the state of a search in the transfer area, so `found` has to be that area while the
  // service runs. The program's own area is put back after a failed search as well.
  void* const own = files().transfer_area();
  files().set_transfer_area(found);
  const unsigned error = dos_call(service);
  files().set_transfer_area(own);
  return error;
}

}  // namespace

unsigned _dos_open(const char* path, unsigned mode, int* handle) {
  return handle_call(handle, [&](std::uint16_t& h) { return files().open(path, static_cast<std::uint8_t>(mode), h); });
}

unsigned _dos_creat(const char* path, unsigned attrib, int* handle) {
  return handle_call(handle,
                     [&](std::uint16_t& h) { return files().create(path, static_cast<std::uint16_t>(attrib), h); });
}

// Moves at most 65535 bytes: a count of 70000 is cut to that without an error. Callers with more
// to read must loop on `done`.
unsigned _dos_read(int handle, void* buffer, unsigned count, unsigned* done) {
  std::uint16_t moved = 0;
  const unsigned error =
      dos_call([&] { return files().read(static_cast<std::uint16_t>(handle), buffer, transfer_count(count), moved); });
  // An error reports 0 bytes, whatever `moved` holds by then.
  if (done) *done = error ? 0 : moved;
  return error;
}

// Cut to 65535 bytes like _dos_read. DOS reports a full disk as a short count without an error, so
// compare `done` with the count as well as checking the result.
unsigned _dos_write(int handle, const void* buffer, unsigned count, unsigned* done) {
  std::uint16_t moved = 0;
  const unsigned error =
      dos_call([&] { return files().write(static_cast<std::uint16_t>(handle), buffer, transfer_count(count), moved); });
  if (done) *done = error ? 0 : moved;
  return error;
}

unsigned _dos_close(int handle) {
  return dos_call([&] { return files().close(static_cast<std::uint16_t>(handle)); });
}

unsigned _dos_seek(int handle, long offset, int origin, long* position) {
  std::uint32_t now = 0;
  // Narrowed through the unsigned type, so that a negative offset keeps its sign where long has 64
  // bits: -1 becomes 0xFFFFFFFF and then -1 again, a step backwards.
  const auto from = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset));
  const unsigned error = dos_call(
      [&] { return files().seek(static_cast<std::uint16_t>(handle), static_cast<std::uint8_t>(origin), from, now); });
  if (!error && position) *position = static_cast<long>(now);
  return error;
}

unsigned _dos_unlink(const char* path) {
  return dos_call([&] { return files().remove(path); });
}

unsigned _dos_rename(const char* old_path, const char* new_path) {
  return dos_call([&] { return files().rename(old_path, new_path, /*replacing=*/false); });
}

// Differs from _dos_rename only in the flag that lets the new name replace an existing file.
unsigned _dos_replace(const char* old_path, const char* new_path) {
  return dos_call([&] { return files().rename(old_path, new_path, /*replacing=*/true); });
}

// Goes straight to the file service, not through dos_call, so it does not tick the machine.
unsigned _dos_half_made(const char* path, int half_made) { return files().mark_half_made(path, half_made != 0); }

unsigned _dos_commit(int handle) {
  return dos_call([&] { return files().commit(static_cast<std::uint16_t>(handle)); });
}

unsigned _dos_getftime(int handle, unsigned* date, unsigned* time) {
  std::uint16_t d = 0, t = 0;
  const unsigned error = dos_call([&] { return files().file_time(static_cast<std::uint16_t>(handle), d, t); });
  // Both words are written only on success, and either pointer may be null.
  if (!error) {
    if (date) *date = d;
    if (time) *time = t;
  }
  return error;
}

unsigned _dos_setftime(int handle, unsigned date, unsigned time) {
  return dos_call([&] {
    return files().set_file_time(static_cast<std::uint16_t>(handle), static_cast<std::uint16_t>(date),
                                 static_cast<std::uint16_t>(time));
  });
}

unsigned _dos_getfileattr(const char* path, unsigned* attrib) {
  return value_call(attrib, [&](std::uint16_t& a) { return files().attributes(path, a); });
}

unsigned _dos_setfileattr(const char* path, unsigned attrib) {
  return dos_call([&] { return files().set_attributes(path, static_cast<std::uint16_t>(attrib)); });
}

unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* found) {
  return search(found, [&] { return files().find_first(pattern, static_cast<std::uint16_t>(attrib)); });
}

// Pass the same `found` that _dos_findfirst filled, unchanged: it carries the search from one call
// to the next.
unsigned _dos_findnext(find_t* found) {
  return search(found, [&] { return files().find_next(); });
}

void _dos_getdrive(unsigned* drive) {
  std::uint8_t current = 0;
  dos_call([&] {
    current = files().current_disk();
    return kitpc::dos_ok;
  });
  // DOS counts the current disk from 0 and this function from 1, so C: is 2 inside and 3 to the
  // caller.
  if (drive) *drive = current + 1u;
}

void _dos_setdrive(unsigned drive, unsigned* drives) {
  std::uint8_t count = 0;
  dos_call([&] {
    // Back from 1-based to 0-based: 3 (C:) becomes 2. 0 names no drive and is sent as 0xFF. No
    // error comes back; _dos_getdrive tells which drive is current afterwards.
    count = files().select_disk(static_cast<std::uint8_t>(drive == 0 ? 0xFF : drive - 1));
    return kitpc::dos_ok;
  });
  if (drives) *drives = count;
}

unsigned _dos_getdiskfree(unsigned drive, diskfree_t* space) {
  std::optional<DosFiles::FreeSpace> free;
  if (const unsigned error = dos_call([&] { return files().free_space(static_cast<std::uint8_t>(drive), free); }))
    return error;
  // The service can succeed and still leave `free` empty; that is reported as an invalid drive.
  if (!free) return kitpc::dos_invalid_drive;
  if (space) *space = {free->total_clusters, free->free_clusters, free->sectors_per_cluster, free->bytes_per_sector};
  return 0;
}

unsigned _dos_mkdir(const char* path) {
  return dos_call([&] { return files().make_directory(path); });
}
unsigned _dos_rmdir(const char* path) {
  return dos_call([&] { return files().remove_directory(path); });
}
unsigned _dos_chdir(const char* path) {
  return dos_call([&] { return files().change_directory(path); });
}

// No length is passed on, so the buffer must have room for the longest directory path DOS gives,
// 64 bytes with its final zero.
unsigned _dos_getcwd(unsigned drive, char* buffer) {
  return dos_call([&] { return files().current_directory(static_cast<std::uint8_t>(drive), buffer); });
}

unsigned _dos_ioctl_info(int handle, unsigned* info) {
  return value_call(
      info, [&](std::uint16_t& i) { return files().device_information(static_cast<std::uint16_t>(handle), i); });
}

unsigned _dos_dup(int handle, int* copy) {
  return handle_call(copy, [&](std::uint16_t& c) { return files().duplicate(static_cast<std::uint16_t>(handle), c); });
}

// Here the caller chooses the second handle, while _dos_dup hands back one that DOS picks.
unsigned _dos_dup2(int handle, int target) {
  return dos_call(
      [&] { return files().force_duplicate(static_cast<std::uint16_t>(handle), static_cast<std::uint16_t>(target)); });
}

// Gives a far pointer's segment for any host address. Memory outside DOS's pool is entered in
// far_windows on first use, and entries are never removed, so a segment once given stays good. The
// result is 0 for null or when the window numbers have run out.
unsigned far_segment(const volatile void* pointer) {
  if (!pointer) return 0;
  // A block of DOS's memory (farmalloc, allocmem) has its own segment, FP_SEG's.
  if (const std::uint16_t segment = FP_SEG(const_cast<const void*>(pointer))) return segment;
  // Cuts the address to its 64 KB window: 0x12345678 lies in window 0x12340000, and far_offset
  // gives the remaining 0x5678.
  const std::uintptr_t window = reinterpret_cast<std::uintptr_t>(pointer) & ~std::uintptr_t{0xFFFF};
  for (std::size_t i = 0; i < far_windows.size(); ++i)
    if (far_windows[i] == window) return static_cast<unsigned>(first_window_segment + i);
  if (far_windows.size() >= window_segments) return 0;
  far_windows.push_back(window);
  return static_cast<unsigned>(first_window_segment + far_windows.size() - 1);
}

// Makes the same FP_SEG test as far_segment, so that the two halves of a pointer match. It enters
// no window: far_segment must have been called before host_pointer can turn the pair back.
unsigned far_offset(const volatile void* pointer) {
  const void* p = const_cast<const void*>(pointer);
  if (p && FP_SEG(p)) return FP_OFF(p);
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer) & 0xFFFF);
}

// The way back from far_segment and far_offset. The offset is cut to 16 bits, so counting past
// 0xFFFF returns to the start of the window instead of reaching the next one.
void* host_pointer(unsigned segment, unsigned offset) {
  if (segment >= first_window_segment && segment < first_window_segment + far_windows.size())
    return reinterpret_cast<void*>(far_windows[segment - first_window_segment] + (offset & 0xFFFF));
  // Any segment and offset of DOS's memory, as the PC's addresses alias.
  kitpc::DosMemory& memory = kitpc::the_machine().dos_memory();
  // 1234:0010 and 1235:0000 both give 0x12350 and so the same host address. Segment 0 and
  // addresses outside DOS's memory give null.
  const std::uint32_t linear = (segment << 4) + (offset & 0xFFFF);
  return segment && memory.holds(linear) ? memory.at(linear) : nullptr;
}

// Runs a program and waits for it; no other mode is accepted. Returns its exit code, 0 to 255, or
// -1 with errno set, so a failure cannot be mistaken for an exit code.
int spawnv(int mode, const char* path, const char* const* argv) {
  if (mode != P_WAIT) {
    errno = EINVAL;
    return -1;
  }
  // DOS hands a program its arguments as one command tail: each after a blank.
  std::string tail;
  // Starts at 1 because argv[0], the program's name, is not part of the tail. Arguments "a" and
  // "b" give " a b", 4 characters. The list must end with a null pointer.
  for (std::size_t i = 1; argv && argv[i]; ++i) tail += std::string(" ") + argv[i];
  // The 128-byte block also holds the length byte and the closing carriage return, which leaves
  // 126. A full tail puts the return in block[127].
  if (tail.size() > 126) {
    errno = E2BIG;
    return -1;
  }
  // The length byte counts the tail without its carriage return.
  std::uint8_t block[128] = {static_cast<std::uint8_t>(tail.size())};
  std::memcpy(block + 1, tail.data(), tail.size());
  block[1 + tail.size()] = '\r';
  if (const unsigned error = dos_call([&] { return files().execute(path, block); })) {
    dos_errno = static_cast<int>(error);
    // dos_errno keeps DOS's own code, while errno gets the nearest C one; whatever is not listed
    // becomes EACCES.
    errno = error == kitpc::dos_file_not_found || error == kitpc::dos_path_not_found ? ENOENT
            : error == 8                                                             ? ENOMEM
                                                                                     : EACCES;
    return -1;
  }
  std::uint16_t code = 0;
  // The exit code takes a second DOS call, made only after execute has succeeded.
  dos_call([&] {
    code = files().take_return_code();
    return kitpc::dos_ok;
  });
  // The low byte is the exit code; the high byte, where DOS tells how the program ended, is
  // dropped.
  return code & 0xFF;
}

// Collects the arguments into an array for spawnv. The caller must end the list with a null
// pointer of pointer type, since nothing else marks its end.
int spawnl(int mode, const char* path, const char* arg0, ...) {
  std::vector<const char*> argv = {arg0};
  va_list args;
  va_start(args, arg0);
  while (arg0) {
    const char* next = va_arg(args, const char*);
    // The closing null is stored before the loop stops, because spawnv needs it to find the end of
    // the array.
    argv.push_back(next);
    if (!next) break;
  }
  va_end(args);
  return spawnv(mode, path, argv.data());
}
