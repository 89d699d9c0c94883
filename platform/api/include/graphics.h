// The graphics screen as the kit's DOS programs call it: 640x480 pixels in
// 16 colours, origin at the top left, y downwards. A program includes this
// header beside pc.h (and dos.h for the mouse driver, interrupt 0x33); the
// display `kit` chose shows the picture.
#pragma once

// initgraph's driver: pick the adapter and mode by detection.
#define DETECT 0
#define VGA 9
#define VGAHI 2  // 640x480, 16 colours

// Colour numbers, as in the text mode.
enum COLORS {
  BLACK,
  BLUE,
  GREEN,
  CYAN,
  RED,
  MAGENTA,
  BROWN,
  LIGHTGRAY,
  DARKGRAY,
  LIGHTBLUE,
  LIGHTGREEN,
  LIGHTCYAN,
  LIGHTRED,
  LIGHTMAGENTA,
  YELLOW,
  WHITE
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
