/* The toolkit of the graphical panels. */
#include "toolkit.h"

#include "dos.h"
#include "graphics.h"

void open_graph(void)
{
  // DETECT makes initgraph choose both the driver and the mode, so gmode needs no value
  // beforehand.
  int gdriver = DETECT, gmode;

  initgraph(&gdriver, &gmode, "");
}

static void mouse_call(union REGS *r)
{
  // One union can be both input and output: int86 copies it before the handler runs and writes the
  // result back afterwards.
  int86(0x33, r, r);
}

void reset_mouse(void)
{
  union REGS r = {};

  r.x.ax = 0;
  mouse_call(&r);
}

void start_mouse(void)
{
  reset_mouse();
}

void show_mouse(void)
{
  union REGS r = {};

  r.x.ax = 1;
  mouse_call(&r);
}

void hide_mouse(void)
{
  union REGS r = {};

  r.x.ax = 2;
  mouse_call(&r);
}

void locate_mouse(int *x, int *y)
{
  union REGS r = {};

  r.x.ax = 3;
  mouse_call(&r);
  *x = r.x.cx;
  *y = r.x.dx;
}

void chk_mouse(int *press, int *x, int *y)
{
  union REGS r = {};

  r.x.ax = 5;
  // BX names the button going in, 0 for the left one, and comes back as the press count.
  r.x.bx = 0;
  mouse_call(&r);
  *press = r.x.bx;
  *x = r.x.cx;
  *y = r.x.dx;
}

void limx_mouse(void)
{
  union REGS r = {};

  r.x.ax = 7;
  r.x.cx = 280;
  r.x.dx = 560;
  mouse_call(&r);
}

void limy_mouse(void)
{
  union REGS r = {};

  r.x.ax = 8;
  r.x.cx = 150;
  r.x.dx = 410;
  mouse_call(&r);
}

int in_zone(int x, int y, int left, int top, int right, int bottom)
{
  return left < x && x < right && top < y && y < bottom;
}

// The fill stays one pixel inside the edges. The col2 lines are drawn last, so the two corners
// shared by both colours, top right and bottom left, end in col2.
void button(int x1, int y1, int x2, int y2, int col1, int col2, int cbg)
{
  setfillstyle(SOLID_FILL, cbg);
  bar(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  setcolor(col1);
  line(x1, y1, x2, y1);
  line(x1, y1, x1, y2);
  setcolor(col2);
  line(x2, y1, x2, y2);
  line(x1, y2, x2, y2);
}

// With x1 100 and x2 200, the top runs from 100 to 200 and the foot from 40 to 140.
void sbar(int x1, int y1, int x2, int y2, int col1, int col2)
{
  setcolor(col1);
  line(x1, y1, x1 - 60, y2);
  line(x1, y1, x2, y1);
  setcolor(col2);
  line(x2, y1, x2 - 60, y2);
  line(x1 - 60, y2, x2 - 60, y2);
}
