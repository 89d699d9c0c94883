/* mousepos: shows where the mouse is and where its left button was last
   pressed, for laying out mouse panels. Any key ends it. */
#include "pc.h"
#include "graphics.h"
#include "toolkit.h"

int main(void)
{
  int x, y, press;

  open_graph();
  reset_mouse();
  show_mouse();
  do {
    locate_mouse(&x, &y);
    gotoxy(1, 2);
    printf("LOCATE MOUSE :[%.3d %.3d]", x, y);
    chk_mouse(&press, &x, &y);
    if (press != 0) {
      gotoxy(1, 3);
      printf("PRESS  MOUSE :[%.3d %.3d]", x, y);
    }
  } while (!kbhit());
  closegraph();
  return 0;
}
