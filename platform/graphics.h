// The graphics screen and the mouse driver as the kit's DOS programs call
// them: 640x480 pixels in 16 colours, origin at the top left, y downwards,
// and interrupt 0x33 through int86. A program includes this header beside
// pc.h; the display `kit` chose shows the picture.
#pragma once

#include <cstdint>

// initgraph's driver: pick the adapter and mode by detection.
#define DETECT 0
#define VGA 9
#define VGAHI 2  // 640x480, 16 colours

// Colour numbers, as in the text mode.
enum COLORS {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

// Fill patterns for setfillstyle: the background colour, or solid colour.
#define EMPTY_FILL 0
#define SOLID_FILL 1

// How putimage combines a saved image with the screen.
#define COPY_PUT 0
#define XOR_PUT 1
#define OR_PUT 2
#define AND_PUT 3
#define NOT_PUT 4

// Switches to the graphics screen, cleared to black. The driver and mode
// found are stored through the pointers; the path is where driver files
// would be looked up (none are needed here).
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
// Back to the text mode the program started in.
void closegraph(void);

// The colour of lines, pixels and text.
void setcolor(int color);
void line(int x1, int y1, int x2, int y2);
void putpixel(int x, int y, int color);
void setfillstyle(int pattern, int color);
// Fills the rectangle between the corners, edges included, in the fill style.
void bar(int left, int top, int right, int bottom);
// Text in the 8x8 font, its top-left corner at (x, y), in the drawing colour.
void outtextxy(int x, int y, const char* text);

// Bytes needed to save the rectangle with getimage.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// Processor registers for a software interrupt: words (AX, BX, CX, DX, SI,
// DI, flags) or the byte halves of the first four.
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

// Software interrupt `intno` with the registers `in`; the registers after
// it come back in `out`, and AX is returned. The virtual PC serves
// interrupt 0x33, the mouse driver, with functions 0, 1, 2, 3, 5, 7 and 8.
int int86(int intno, union REGS* in, union REGS* out);
