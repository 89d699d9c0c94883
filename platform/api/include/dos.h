// Software interrupts as the kit's DOS programs call them: the registers of
// a call, int86 and intdos, and the interrupt vectors (getvect, setvect).
// The virtual PC serves interrupt 0x33, the mouse driver, with functions 0,
// 1, 2, 3, 5, 7 and 8; the BIOS: 0x10 video (00h set mode, 01h cursor
// shape, 02h and 03h cursor place, 0Fh get mode, 12h/BL 10h EGA information
// and 1A00h display combination, each as the --video adapter has it), 0x11
// the equipment word and 0x16 the keyboard; DOS (0x21) with DOS 3.3's
// functions: the character functions, the clock, the vectors (25h, 35h),
// the files and directories, 33h break checking, 48h, 49h, 4Ah memory, 4Ch
// and the rest README lists. 0x1B (Ctrl-Break) returns at once, 0x23 (Ctrl-C) ends the program
// and 0x24 (critical error) asks the user "Abort, Retry, Fail?", as DOS's
// own handlers do, until a program sets handlers of its own.
//
// Then the PC's memory as DOS programs reach it: bytes and words at a
// segment and offset (peekb, pokeb, peek, poke), far pointers (MK_FP) to
// video memory, the BIOS data area and the ROM, DOS's memory blocks and the
// far heap, which share the --memory pool.
#pragma once

#include <cstddef>
#include <cstdint>

// Processor registers for a software interrupt: words (AX, BX, CX, DX, SI,
// DI, carry flag, flags) or the byte halves of the first four.
struct WORDREGS {
  std::uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
  std::uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  struct WORDREGS x;
  struct BYTEREGS h;
};

// The zero flag in REGS.x.flags (interrupt 0x16 function 1: no key waiting).
#define FLAG_ZERO 0x0040

// Software interrupt `intno` with the registers `in`; the registers after
// it come back in `out` (which may be `in`), and AX is returned. The carry
// flag comes back in out->x.cflag.
int int86(int intno, union REGS* in, union REGS* out);
// Interrupt 0x21, DOS.
int intdos(union REGS* in, union REGS* out);
// Interrupt 0x10, the BIOS's video services, with AX, BX, CX and DX as
// given and the other registers 0: the registers after the call.
union REGS bios_video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0);

// An interrupt handler: it gets the registers of the call and changes them
// as its answer. A handler that sets a vector can call the one it replaced.
typedef void (*interrupt_handler)(union REGS* regs);

// The handler of vector `intno` (0 to 255), or null where none is set.
interrupt_handler getvect(int intno);
// Sets the handler of vector `intno`; null makes the vector return at once.
void setvect(int intno, interrupt_handler handler);

// Interrupt 0x21 function 33h: DOS's break checking (1: Ctrl-C is looked
// for on every DOS call, 0: only on character input and output).
int getcbrk(void);
int setcbrk(int value);  // returns `value`

// The byte or 16-bit word at segment:offset of the PC's first megabyte.
// Video memory (B800h, B000h on the monochrome adapter) is the text
// screen's, the BIOS data area at 0040h answers for the machine (the mode,
// the cursor, the equipment word; 0000:0504 is the single floppy drive's
// letter), F000h is the ROM, which no write changes. Where nothing answers,
// reads give 0 and writes are lost.
std::uint8_t peekb(std::uint16_t segment, std::uint16_t offset);
void pokeb(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint16_t peek(std::uint16_t segment, std::uint16_t offset);  // low byte first
void poke(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
// `count` bytes between the PC's memory and the program's, as a block (so
// that the screen takes a whole row in one write).
void far_read(std::uint16_t segment, std::uint16_t offset, void* to, std::size_t count);
void far_write(std::uint16_t segment, std::uint16_t offset, const void* from, std::size_t count);

// A far pointer to a byte of the PC's memory: indexing, dereferencing and
// arithmetic as with `unsigned char far *`, every access one peekb or pokeb,
// the offset wrapping at 64 KB within the segment as on the 8086.
class far_byte {
 public:
  far_byte(std::uint16_t segment, std::uint16_t offset) : segment_(segment), offset_(offset) {}
  operator std::uint8_t() const { return peekb(segment_, offset_); }
  far_byte& operator=(std::uint8_t value) {
    pokeb(segment_, offset_, value);
    return *this;
  }
  far_byte& operator=(const far_byte& other) { return *this = static_cast<std::uint8_t>(other); }
  far_byte& operator|=(std::uint8_t bits) { return *this = static_cast<std::uint8_t>(*this | bits); }
  far_byte& operator&=(std::uint8_t bits) { return *this = static_cast<std::uint8_t>(*this & bits); }
  far_byte(const far_byte&) = default;

 private:
  std::uint16_t segment_, offset_;
};

struct far_pointer {
  std::uint16_t segment = 0, offset = 0;
  far_byte operator*() const { return {segment, offset}; }
  far_byte operator[](long index) const { return {segment, static_cast<std::uint16_t>(offset + index)}; }
  far_pointer operator+(long n) const { return {segment, static_cast<std::uint16_t>(offset + n)}; }
  far_pointer operator-(long n) const { return {segment, static_cast<std::uint16_t>(offset - n)}; }
  far_pointer& operator+=(long n) { return *this = *this + n; }
  far_pointer& operator++() { return *this += 1; }
  far_pointer operator++(int) {
    const far_pointer was = *this;
    *this += 1;
    return was;
  }
  bool operator==(const far_pointer&) const = default;
};

inline far_pointer MK_FP(std::uint16_t segment, std::uint16_t offset) { return {segment, offset}; }
inline std::uint16_t FP_SEG(far_pointer p) { return p.segment; }
inline std::uint16_t FP_OFF(far_pointer p) { return p.offset; }

// DOS's memory blocks (functions 48h, 49h, 4Ah), in 16-byte paragraphs.
// allocmem gives the block's segment in *segment and returns -1, or on
// failure the size of the largest free block; freemem and setblock return
// 0, or -1 (freemem; with the DOS error in dos_errno) and the largest size
// the block could have (setblock).
int allocmem(unsigned paragraphs, unsigned* segment);
int freemem(unsigned segment);
int setblock(unsigned segment, unsigned paragraphs);
// The DOS error code of the last failed call of this header.
extern int dos_errno;

// The far heap of C programs, on the same pool: blocks of at least `bytes`
// (rounded up to whole paragraphs), null when the pool has no block that
// large; farfree of null or of a pointer farmalloc did not give does
// nothing. farcoreleft is the largest block farmalloc could give now, in
// bytes.
void* farmalloc(unsigned long bytes);
void farfree(void* block);
unsigned long farcoreleft(void);
// The segment and offset of a pointer farmalloc gave (0:0 for others).
std::uint16_t FP_SEG(const void* p);
std::uint16_t FP_OFF(const void* p);
