/* step2phb: the stepping motor of the trainer board turns in full steps
   (two phases on), one step every 3000 ms, showing each pattern once its
   step is done. - turns it back the other way, Esc then puts the outputs
   off and ends the program; other keys are read and ignored. */
#include "pc.h"

int main(void)
{
  signed char data[4] = {0x03, 0x06, 0x0C, 0x09};
  signed char i = 0;    /* next pattern in the table */
  signed char chk = 1;  /* the last key read */

  clrscr();
  gotoxy(30, 9);  printf("**************************");
  gotoxy(30, 10); printf("   Control Motor 2 Phase  ");
  gotoxy(30, 11); printf("     Motor turn Right     ");
  gotoxy(30, 12); printf("    Press Esc for Exit    ");
  gotoxy(30, 13); printf("**************************");

  do {
    outport(888, data[i]);
    delay(3000);
    gotoxy(35, 14); printf("Data out = [%.2d]", data[i]);
    i = i + 1;
    if (i > 3) i = 0;
    if (kbhit()) chk = getch();
  } while (chk != '-');

  /* The second run starts where the first stopped and walks the table
     backwards. */
  do {
    outport(888, data[i]);
    delay(3000);
    gotoxy(35, 14); printf("Data out = [%.2d]", data[i]);
    i = i - 1;
    if (i < 0) i = 3;
    if (kbhit()) chk = getch();
  } while (chk != 27);
  outport(888, 0);
  return 0;
}
