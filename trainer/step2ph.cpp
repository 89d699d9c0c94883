/* step2ph: the stepping motor of the trainer board turns 40 full steps
   (two phases on) one way and 40 back, one step every 5000 ms, showing
   each pattern once its step is done. The keyboard is not looked at until
   both runs are over; then any key ends the program, and the last pattern
   stays on the board. */
#include "pc.h"

int main(void)
{
  signed char data[4] = {0x03, 0x06, 0x0C, 0x09};
  signed char datax[4] = {0x09, 0x0C, 0x06, 0x03};
  signed char i, ix;       /* the patterns in each table */
  signed char chk, chk1;   /* rounds of each table */

  clrscr();
  gotoxy(30, 9);  printf("**************************");
  gotoxy(30, 10); printf("   Control Motor 2 Phase  ");
  gotoxy(30, 11); printf("     Motor turn Right     ");
  gotoxy(30, 12); printf("    Press Esc for Exit    ");
  gotoxy(30, 13); printf("**************************");

  for (chk = 0; chk < 10; chk++) {
    for (i = 0; i < 4; i++) {
      outport(888, data[i]);
      delay(5000);
      gotoxy(35, 14); printf("Data out = [%.2d]", data[i]);
    }
  }
  for (chk1 = 0; chk1 < 10; chk1++) {
    for (ix = 0; ix < 4; ix++) {
      outport(888, datax[ix]);
      delay(5000);
      gotoxy(35, 14); printf("Data out = [%.2d]", datax[ix]);
    }
  }
  getch();
  return 0;
}
