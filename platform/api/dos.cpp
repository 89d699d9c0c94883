// The operations of dos.h, each one step of the machine.
#include "dos.h"

#include <span>

#include "api/interrupts.h"
#include "api/the_machine.h"
#include "bios/memory_map.h"

// Runs the handler on a private copy of the registers, so `in` and `out` may be the same union.
// Carry is cleared first: if it is set afterwards, the handler set it to report an error. With an
// empty vector the registers come back unchanged apart from carry. The result is AX.
int int86(int intno, union REGS* in, union REGS* out) {
  kitpc::the_machine().tick();
  REGS r = *in;
  r.x.cflag = 0;
  if (const interrupt_handler handler = kitpc::interrupt_vector(intno)) handler(&r);
  *out = r;
  return r.x.ax;
}

int intdos(union REGS* in, union REGS* out) { return int86(0x21, in, out); }

REGS bios_video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  REGS r{};
  r.x.ax = ax;
  r.x.bx = bx;
  r.x.cx = cx;
  r.x.dx = dx;
  int86(0x10, &r, &r);
  return r;
}

interrupt_handler getvect(int intno) { return kitpc::interrupt_vector(intno); }

// Setting a null handler empties the vector, and int86 then calls nothing for that interrupt.
void setvect(int intno, interrupt_handler handler) { kitpc::interrupt_vector(intno) = handler; }

namespace {
std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
  // The sum is not cut to 1 MB here: FFFF:FFFF gives 0x10FFEF.
  return (static_cast<std::uint32_t>(segment) << 4) + offset;
}
// Offsets wrap within their segment, as an 8086's do.
std::uint32_t linear_at(std::uint16_t segment, std::uint16_t offset, std::size_t index) {
  // The cast does the wrapping: offset 0xFFFF with index 1 becomes offset 0 of the same segment,
  // not the first byte of the next 64 KB.
  return linear(segment, static_cast<std::uint16_t>(offset + index));
}
}  // namespace

int dos_errno = 0;

int getcbrk(void) {
  REGS r{};
  r.x.ax = 0x3300;
  intdos(&r, &r);
  return r.h.dl;
}

// Any nonzero value turns the checking on, but the argument is returned as given: setcbrk(5) sends
// DL 1 and returns 5.
int setcbrk(int value) {
  REGS r{};
  r.x.ax = 0x3301;
  r.h.dl = value ? 1 : 0;
  intdos(&r, &r);
  return value;
}

std::uint8_t peekb(std::uint16_t segment, std::uint16_t offset) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  return kitpc::read_memory(m, linear(segment, offset));
}

void pokeb(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  kitpc::write_memory(m, linear(segment, offset), value);
}

std::uint16_t peek(std::uint16_t segment, std::uint16_t offset) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  // Low byte first, and one tick for the pair. At offset 0xFFFF the high byte comes from offset 0
  // of the segment.
  return static_cast<std::uint16_t>(kitpc::read_memory(m, linear(segment, offset)) |
                                    kitpc::read_memory(m, linear_at(segment, offset, 1)) << 8);
}

void poke(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  kitpc::write_memory(m, linear(segment, offset), static_cast<std::uint8_t>(value));
  kitpc::write_memory(m, linear_at(segment, offset, 1), static_cast<std::uint8_t>(value >> 8));
}

void far_read(std::uint16_t segment, std::uint16_t offset, void* to, std::size_t count) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  auto* bytes = static_cast<std::uint8_t*>(to);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = kitpc::read_memory(m, linear_at(segment, offset, i));
}

void far_write(std::uint16_t segment, std::uint16_t offset, const void* from, std::size_t count) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  const auto* bytes = static_cast<const std::uint8_t*>(from);
  // Video memory of the current mode in one write, so that the screen
  // changes once; the rest byte by byte.
  const std::uint16_t video = m.screen().mode().segment();
  // The single write is for blocks that do not wrap: at offset 0xFFF0 a count of 0x10 still fits,
  // while 0x11 goes through the loop, which wraps to offset 0.
  if (segment == video && !m.graphics_mode() && count <= 0x10000u - offset) {
    m.screen().write_memory(offset, std::span<const std::uint8_t>(bytes, count));
    return;
  }
  for (std::size_t i = 0; i < count; ++i) kitpc::write_memory(m, linear_at(segment, offset, i), bytes[i]);
}

// Success is -1, not 0. On failure the result is BX, where function 48h leaves the size of the
// largest free block in paragraphs, and dos_errno holds the error code.
int allocmem(unsigned paragraphs, unsigned* segment) {
  REGS r{};
  r.h.ah = 0x48;
  r.x.bx = static_cast<std::uint16_t>(paragraphs);
  intdos(&r, &r);
  if (r.x.cflag) {
    dos_errno = r.x.ax;
    return r.x.bx;
  }
  if (segment) *segment = r.x.ax;
  return -1;
}

// Unlike allocmem and setblock, this returns 0 for success and -1 for failure.
int freemem(unsigned segment) {
  REGS r{};
  r.h.ah = 0x49;
  r.x.dx = static_cast<std::uint16_t>(segment);
  intdos(&r, &r);
  if (!r.x.cflag) return 0;
  dos_errno = r.x.ax;
  return -1;
}

// Follows allocmem's convention: -1 when the block was resized, otherwise BX, the most paragraphs
// the block could have.
int setblock(unsigned segment, unsigned paragraphs) {
  REGS r{};
  r.h.ah = 0x4A;
  r.x.dx = static_cast<std::uint16_t>(segment);
  r.x.bx = static_cast<std::uint16_t>(paragraphs);
  intdos(&r, &r);
  if (!r.x.cflag) return -1;
  dos_errno = r.x.ax;
  return r.x.bx;
}

void* farmalloc(unsigned long bytes) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  kitpc::DosMemory& memory = m.dos_memory();
  // Rounds up to whole paragraphs: 1 byte takes 1, 16 take 1 and 17 take 2. A request for none, or
  // for more than a 16-bit count can hold, gives a null pointer.
  const unsigned long paragraphs = (bytes + 15) / 16;
  if (bytes == 0 || paragraphs > 0xFFFF) return nullptr;
  const kitpc::DosMemory::Result block = memory.allocate(static_cast<std::uint32_t>(paragraphs));
  if (block.error) return nullptr;
  // The block starts on a paragraph, so its address is the segment times 16. The pool is asked
  // directly rather than through intdos, so dos_errno does not change on failure.
  return memory.at(block.segment * 16u);
}

void farfree(void* block) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  kitpc::DosMemory& memory = m.dos_memory();
  // Null is ignored, and so is a pointer with an offset other than 0, which is not the start of a
  // block.
  if (!block || FP_OFF(block) != 0) return;
  memory.release(memory.segment_of(block));
}

unsigned long farcoreleft(void) {
  kitpc::Machine& m = kitpc::the_machine();
  m.tick();
  // The pool counts in paragraphs; the long factor keeps the byte count from being cut to 16 bits.
  return m.dos_memory().largest_free() * 16ul;
}

std::uint16_t FP_SEG(const void* p) { return kitpc::the_machine().dos_memory().segment_of(p); }

std::uint16_t FP_OFF(const void* p) {
  kitpc::DosMemory& memory = kitpc::the_machine().dos_memory();
  const std::uint16_t segment = memory.segment_of(p);
  // Segment 0 means the pointer is not in DOS's memory. The offset is then 0 too, so callers test
  // FP_SEG before they rely on it.
  if (segment == 0) return 0;
  return static_cast<std::uint16_t>(static_cast<const std::uint8_t*>(p) - memory.at(segment * 16u));
}
