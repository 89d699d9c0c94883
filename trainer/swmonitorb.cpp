/* swmonitorb: shows the status byte of the trainer board's switches as
   fast as it can read it, as a signed number (a pressed SW1 sets bit 7, so
   the byte shows negative). Any key ends the program. */
#include "pc.h"

int main(void)
{
  signed char chk_sw;  /* the last status byte read */

  clrscr();
  printf("Program Check Switch\n");
  do {
    chk_sw = inport(889);
    gotoxy(35, 12); printf("Data switch = %.3d \n", chk_sw);
  } while (!kbhit());
  getch();
  return 0;
}
