#include "dos/int21.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_critical.h"

namespace kitpc {

namespace {

constexpr std::uint8_t end_of_file = 0x1A;  // a character read at the end of a redirected input

// The character functions 01h-0Ch.
DosError character_function(DosFiles& files, DosCall& c) {
  // A single character at the end of a redirected input is Ctrl-Z.
  const auto character = [&](bool check_break, bool echo) {
    const int ch = files.input_character(check_break, echo);
    c.set_al(static_cast<std::uint8_t>(ch < 0 ? end_of_file : ch));
  };
  switch (c.ah()) {
    case 0x01: character(true, true); break;
    case 0x02: files.output(std::string(1, static_cast<char>(c.dl()))); break;
    case 0x06:  // direct: DL FFh reads without waiting, anything else is written
      if (c.dl() != 0xFF) {
        files.output(std::string(1, static_cast<char>(c.dl())));
      } else if (files.input_ready()) {
        character(false, false);
        c.zero = false;
      } else {
        c.set_al(0);
        c.zero = true;
      }
      break;
    case 0x07: character(false, false); break;
    case 0x08: character(true, false); break;
    case 0x09: {
      // The text up to its '$', no further than the end of its segment.
      if (!c.ds_dx) return dos_invalid_memory_address;
      const auto* text = static_cast<const char*>(c.ds_dx);
      const std::size_t limit = 0x10000u - c.dx;
      const void* dollar = std::memchr(text, '$', limit);
      files.output(std::string_view(text, dollar ? static_cast<const char*>(dollar) - text : 0));
      c.set_al('$');
      break;
    }
    case 0x0A:
      if (!c.ds_dx) return dos_invalid_memory_address;
      files.buffered_input(static_cast<std::uint8_t*>(c.ds_dx));
      break;
    case 0x0B: c.set_al(files.input_ready() ? 0xFF : 0x00); break;
    case 0x0C: {  // the console's waiting input dropped, then function AL
      files.flush_input();
      const std::uint8_t then = c.al();
      if (then != 0x01 && then != 0x06 && then != 0x07 && then != 0x08 && then != 0x0A) {
        c.set_al(0);
        break;
      }
      c.ax = static_cast<std::uint16_t>(then << 8);
      const DosError e = character_function(files, c);
      c.ax = static_cast<std::uint16_t>(0x0C00 | (c.ax & 0xFF));
      return e;
    }
    default: return dos_invalid_function;
  }
  return dos_ok;
}

// Function 44h, IOCTL: of a handle (BX) 00h, 01h, 06h, 07h and 0Ah; of a
// drive (BL) 08h, 09h, 0Eh and 0Fh.
DosError ioctl_function(DosFiles& files, DosCall& c) {
  switch (c.al()) {
    case 0x00: {
      std::uint16_t info = 0;
      const DosError e = files.device_information(c.bx, info);
      if (!e) c.ax = c.dx = info;
      return e;
    }
    case 0x01: return files.set_device_information(c.bx, c.dx);
    case 0x06: {
      bool ready = false;
      const DosError e = files.input_status(c.bx, ready);
      if (!e) c.set_al(ready ? 0xFF : 0x00);
      return e;
    }
    case 0x07:  // output is always ready
      if (!files.is_open(c.bx)) return dos_invalid_handle;
      c.set_al(0xFF);
      return dos_ok;
    case 0x0A: return files.handle_remote(c.bx, c.dx);
    case 0x08: {
      bool removable = false;
      const DosError e = files.drive_removable(c.bl(), removable);
      if (!e) c.ax = removable ? 0 : 1;
      return e;
    }
    case 0x09: {
      bool remote = false;
      const DosError e = files.drive_remote(c.bl(), remote);
      if (!e) c.dx = remote ? 0x1000 : 0;  // bit 12: a remote drive
      return e;
    }
    case 0x0E:
    case 0x0F: {
      std::uint8_t letter = 0;
      const DosError e =
          c.al() == 0x0E ? files.floppy_drive_letter(c.bl(), letter) : files.set_floppy_drive_letter(c.bl(), letter);
      if (!e) c.set_al(letter);
      return e;
    }
    default: return dos_invalid_function;
  }
}

// The functions of DOS's own state: its clock, version, verify flag,
// country, last error and the program's PSP.
DosError system_function(DosFiles& files, DosCall& c) {
  switch (c.ah()) {
    case 0x2A: {
      const DosFiles::Date d = files.date();
      c.cx = d.year;
      c.dx = static_cast<std::uint16_t>(d.month << 8 | d.day);
      c.set_al(d.weekday);
      return dos_ok;
    }
    case 0x2B: c.set_al(files.set_date(c.cx, c.dh(), c.dl()) ? 0 : 0xFF); return dos_ok;
    case 0x2C: {
      const DosFiles::Time t = files.time();
      c.cx = static_cast<std::uint16_t>(t.hour << 8 | t.minute);
      c.dx = static_cast<std::uint16_t>(t.second << 8 | t.hundredths);
      return dos_ok;
    }
    case 0x2D: c.set_al(files.set_time(c.cx >> 8, c.cx & 0xFF, c.dh(), c.dl()) ? 0 : 0xFF); return dos_ok;
    case 0x2E: files.set_verify(c.al() & 1); return dos_ok;
    case 0x54: c.set_al(files.verify() ? 1 : 0); return dos_ok;
    case 0x30:  // 3.30, no OEM serial number
      c.ax = 0x1E03;
      c.bx = 0;
      c.cx = 0;
      return dos_ok;
    case 0x38:  // DX FFFFh sets the country AL (FFh: BX), else DS:DX takes its conventions
      return files.country(c.al() == 0xFF ? c.bx : c.al(), c.dx == 0xFFFF, c.ds_dx, c.bx);
    case 0x59: {
      const DosFiles::ExtendedError e = files.extended_error();
      c.ax = e.code;
      c.bx = static_cast<std::uint16_t>(e.error_class << 8 | e.action);
      c.cx = static_cast<std::uint16_t>(e.locus << 8 | (c.cx & 0xFF));
      return dos_ok;
    }
    case 0x62: c.bx = files.psp_segment; return dos_ok;
    default: return dos_invalid_function;
  }
}

// A function that gives a handle in AX.
template <class Service>
DosError handle_into_ax(DosCall& c, Service&& service) {
  std::uint16_t handle = 0;
  const DosError e = service(handle);
  if (!e) c.ax = handle;
  return e;
}

const char* ds_dx_text(const DosCall& c) { return static_cast<const char*>(c.ds_dx); }

// The kernel's functions; none for a function that is not one of them.
std::optional<DosError> kernel(DosFiles& files, DosCall& c) {
  // clang-format off
  switch (c.ah()) {
    case 0x01: case 0x02: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C:
      return character_function(files, c);
    case 0x0D: return files.reset_disks();
    case 0x0E: c.set_al(files.select_disk(c.dl())); return dos_ok;
    case 0x0F: case 0x10: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17: case 0x21: case 0x22: case 0x23:
    case 0x24: case 0x27: case 0x28: {
      std::optional<std::uint8_t> answer;
      const DosError e = files.fcb(static_cast<DosFiles::FcbFunction>(c.ah()), c.ds_dx, c.cx, answer);
      if (answer) c.set_al(*answer);
      return e;
    }
    case 0x19: c.set_al(files.current_disk()); return dos_ok;
    case 0x1A: files.set_transfer_area(c.ds_dx); return dos_ok;
    case 0x29: {  // DS:SI the text, ES:DI the FCB; SI comes back just past the name
      std::uint8_t answer = 0;
      std::size_t taken = 0;
      const DosError e = files.parse_name(static_cast<const char*>(c.ds_si), c.al(),
                                          static_cast<std::uint8_t*>(c.es_di), answer, taken);
      if (e) return e;
      c.set_al(answer);
      c.si = static_cast<std::uint16_t>(c.si + taken);
      return dos_ok;
    }
    case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x30: case 0x38: case 0x54: case 0x59: case 0x62:
      return system_function(files, c);
    case 0x2F: c.es_bx = files.transfer_area(); return dos_ok;
    case 0x36: {  // AX FFFFh: no such drive
      std::optional<DosFiles::FreeSpace> space;
      const DosError e = files.free_space(c.dl(), space);
      if (e) return e;
      if (!space) {
        c.ax = 0xFFFF;
        return dos_ok;
      }
      c.ax = space->sectors_per_cluster;
      c.bx = space->free_clusters;
      c.cx = space->bytes_per_sector;
      c.dx = space->total_clusters;
      return dos_ok;
    }
    case 0x39: return files.make_directory(ds_dx_text(c));
    case 0x3A: return files.remove_directory(ds_dx_text(c));
    case 0x3B: return files.change_directory(ds_dx_text(c));
    case 0x3C: return handle_into_ax(c, [&](std::uint16_t& h) { return files.create(ds_dx_text(c), c.cx, h); });
    case 0x3D: return handle_into_ax(c, [&](std::uint16_t& h) { return files.open(ds_dx_text(c), c.al(), h); });
    case 0x3E: return files.close(c.bx);
    case 0x3F: return handle_into_ax(c, [&](std::uint16_t& done) { return files.read(c.bx, c.ds_dx, c.cx, done); });
    case 0x40: return handle_into_ax(c, [&](std::uint16_t& done) { return files.write(c.bx, c.ds_dx, c.cx, done); });
    case 0x41: return files.remove(ds_dx_text(c));
    case 0x42: {  // AL the origin, CX:DX the offset; DX:AX the new position
      std::uint32_t position = 0;
      const auto offset = static_cast<std::int32_t>((static_cast<std::uint32_t>(c.cx) << 16) | c.dx);
      const DosError e = files.seek(c.bx, c.al(), offset, position);
      if (e) return e;
      c.ax = static_cast<std::uint16_t>(position & 0xFFFF);
      c.dx = static_cast<std::uint16_t>(position >> 16);
      return dos_ok;
    }
    case 0x43:  // AL 0 gets the attributes into CX, 1 sets them from CX
      if (c.al() == 0) return files.attributes(ds_dx_text(c), c.cx);
      if (c.al() == 1) return files.set_attributes(ds_dx_text(c), c.cx);
      return dos_invalid_function;
    case 0x44: return ioctl_function(files, c);
    case 0x45: return handle_into_ax(c, [&](std::uint16_t& copy) { return files.duplicate(c.bx, copy); });
    case 0x46: return files.force_duplicate(c.bx, c.cx);
    case 0x47: {  // DL the drive, DS:SI the buffer
      const DosError e = files.current_directory(c.dl(), static_cast<char*>(c.ds_si));
      if (!e) c.ax = 0x0100;  // as DOS leaves it, which programs test
      return e;
    }
    case 0x4B:  // only load and execute
      if (c.al() != 0) return dos_invalid_function;
      return files.execute(ds_dx_text(c), c.command_tail);
    case 0x4D: c.ax = files.take_return_code(); return dos_ok;
    case 0x4E: return files.find_first(ds_dx_text(c), c.cx);
    case 0x4F: return files.find_next();
    case 0x56: return files.rename(ds_dx_text(c), static_cast<const char*>(c.es_di), c.al() == rename_replacing);
    case 0x57:  // AL 0 gets the date and time into DX and CX, 1 sets them
      if (c.al() == 0) return files.file_time(c.bx, c.dx, c.cx);
      if (c.al() == 1) return files.set_file_time(c.bx, c.dx, c.cx);
      return files.is_open(c.bx) ? dos_invalid_function : dos_invalid_handle;
    case 0x5A:
      return handle_into_ax(
          c, [&](std::uint16_t& h) { return files.temporary_file(static_cast<char*>(c.ds_dx), c.cx, h); });
    case 0x5B: return handle_into_ax(c, [&](std::uint16_t& h) { return files.create_new(ds_dx_text(c), c.cx, h); });
    case 0x5C:  // AL 0 locks, 1 unlocks the CX:DX offset SI:DI long region of handle BX
      if (c.al() > 1) return dos_invalid_function;
      return files.lock(c.bx, c.al() == 1, static_cast<std::uint32_t>(c.cx) << 16 | c.dx,
                        static_cast<std::uint32_t>(c.si) << 16 | c.di);
    case 0x67: return files.set_handle_count(c.bx);
    case 0x68: return files.commit(c.bx);
    default: return std::nullopt;
  }
  // clang-format on
}

}  // namespace

void dos_call(DosFiles& files, DosCall& c) {
  c.carry = false;
  if (const DosError e = files.serve([&] { return kernel(files, c).value_or(dos_invalid_function); }); e != dos_ok) {
    c.ax = e;
    c.carry = true;
  }
}

namespace {

// Functions 48h (allocate BX paragraphs, the segment in AX), 49h (free a
// block) and 4Ah (resize a block to BX paragraphs), the block's segment,
// ES on a PC, carried in DX, as the programs' freemem and setblock pass
// it. A failure sets the carry with the error in AX, and for want of
// memory the largest block there is in BX.
void memory_function(DosMemory& memory, DosRegisters& r) {
  DosMemory::Result result;
  switch (r.ah()) {
    case 0x48: result = memory.allocate(r.bx); break;
    case 0x49: result.error = memory.release(r.dx); break;
    case 0x4A: result = memory.resize(r.dx, r.bx); break;
    default: return;
  }
  if (result.error) {
    r.ax = result.error;
    r.cflag = 1;
    if (result.error == DosMemory::error_no_memory) r.bx = result.largest;
  } else if (r.ah() == 0x48) {
    r.ax = result.segment;
  }
}

// Function 33h: get (AL 0) or set (AL 1) the break checking in DL; AL 5
// gives the boot drive (3, C:).
void break_function(DosMachine& m, DosRegisters& r) {
  switch (r.al()) {
    case 0: r.set_dl(m.break_check() ? 1 : 0); break;
    case 1: m.set_break_check((r.dl() & 1) != 0); break;
    case 5: r.set_dl(3); break;
    default: r.set_al(0xFF); break;
  }
}

// A kernel function with its pointers found through DS and ES; any other
// function DOS does not have, carry and AX 1, which function 59h does not
// tell.
void kernel_call(DosMachine& m, DosRegisters& r) {
  const std::uint8_t function = r.ah();
  DosCall c;
  c.ax = r.ax;
  c.bx = r.bx;
  c.cx = r.cx;
  c.dx = r.dx;
  c.si = r.si;
  c.di = r.di;
  c.ds_dx = m.host_pointer({r.ds, r.dx});
  c.ds_si = m.host_pointer({r.ds, r.si});
  c.es_di = m.host_pointer({r.es, r.di});
  if (r.ah() == 0x4B && r.al() == 0) {
    // The parameter block at ES:BX: the environment's segment, then the
    // command tail's far pointer (offset, segment), then two FCBs.
    const auto* block = static_cast<const std::uint8_t*>(m.host_pointer({r.es, r.bx}));
    if (!block) {
      r.ax = dos_invalid_memory_address;
      r.cflag = 1;
      return;
    }
    FarPointer tail;
    std::memcpy(&tail.offset, block + 2, 2);
    std::memcpy(&tail.segment, block + 4, 2);
    c.command_tail = m.host_pointer(tail);
  }
  std::optional<DosError> answered;
  m.files().serve([&] {
    answered = kernel(m.files(), c);
    return answered.value_or(dos_ok);
  });
  if (!answered) {
    r.ax = dos_invalid_function;
    r.cflag = 1;
    return;
  }
  if (*answered != dos_ok) {
    c.ax = *answered;
    c.carry = true;
  }
  r.ax = c.ax;
  r.bx = c.bx;
  r.cx = c.cx;
  r.dx = c.dx;
  r.si = c.si;
  r.di = c.di;
  r.cflag = c.carry ? 1 : 0;
  if (function == 0x06) r.flags = static_cast<std::uint16_t>(c.zero ? r.flags | flag_zero : r.flags & ~flag_zero);
  if (function == 0x2F) {
    const FarPointer area = m.far_pointer(c.es_bx);
    r.es = area.segment;
    r.bx = area.offset;
  }
}

}  // namespace

void int21(DosMachine& m, DosRegisters& r) {
  check_break(m, r);
  switch (r.ah()) {
    case 0x25: m.set_vector(r.al(), {r.ds, r.dx}); break;  // DS:DX the handler of vector AL
    case 0x35: {                                           // vector AL's handler in ES:BX
      const FarPointer handler = m.vector(r.al());
      r.es = handler.segment;
      r.bx = handler.offset;
      break;
    }
    case 0x33: break_function(m, r); break;
    case 0x48:
    case 0x49:
    case 0x4A: memory_function(m.memory(), r); break;
    case 0x4C: std::exit(r.al());  // the program ends with exit code AL
    default: kernel_call(m, r); break;
  }
}

}  // namespace kitpc
