/* swmonitor: shows the status byte of the trainer board's switches as
   fast as it can read it, as a signed number (a pressed SW1 sets bit 7, so
   the byte shows negative), or "NO press switch" for the idle byte 0x7E.
   Any key ends the program. */
#include "pc.h"

int main(void)
{
  signed char chk_sw;  /* the last status byte read */

  clrscr();
  gotoxy(30, 11); printf("Program Check Switch");
  do {
    chk_sw = inport(889);
    if (chk_sw != 0x7E) {
      gotoxy(33, 13); printf("Data switch = %.3d \n", chk_sw);
    } else {
      gotoxy(33, 13); printf("NO press switch  ");
    }
  } while (!kbhit());
  getch();
  return 0;
}
