/* jogmotor: the stepping motor of the trainer board, one full step (two
   phases on) per key: - steps it right, + left, Esc ends the program. The
   first key after the start screen only starts the exercise; every other
   key writes the current pattern again. */
#include "pc.h"

int main(void)
{
  signed char data[4] = {0x03, 0x06, 0x0C, 0x09};
  signed char i = 0;        /* the pattern now on the motor */
  signed char control = 0;  /* the last key read */

  clrscr();
  gotoxy(25, 7);  printf("***************************");
  gotoxy(25, 8);  printf("       Jogging Motor       ");
  gotoxy(25, 9);  printf("   Press + for turn Left   ");
  gotoxy(25, 10); printf("   Press - for turn Right  ");
  gotoxy(25, 11); printf("    Press Esc to  Exit     ");
  gotoxy(25, 12); printf("***************************");
  getch();

  do {
    control = getch();
    if (control == '-') {
      i = i + 1;
      if (i > 3) i = 0;
      gotoxy(28, 14); printf("  Motor Turn Right  ");
    }
    if (control == '+') {
      i = i - 1;
      if (i < 0) i = 3;
      gotoxy(28, 14); printf("  Motor Turn Left  ");
    }
    outport(888, data[i]);
  } while (control != 27);
  outport(888, 0);
  return 0;
}
