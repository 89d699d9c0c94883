/* motorright: the stepping motor of the trainer board turns right, one
   phase on at a time, a step every 3000 ms; each pattern is shown as it is
   written. Any key puts the outputs off and ends the program; the key is
   left waiting. */
#include "pc.h"

int main(void)
{
  signed char data[4] = {0x08, 0x04, 0x02, 0x01};
  signed char i = 0;  /* next pattern in the table */

  clrscr();
  gotoxy(30, 10); printf("***************************");
  gotoxy(30, 11); printf("     Motor turn Right       ");
  gotoxy(30, 12); printf("   Press any key for Exit   ");
  gotoxy(30, 13); printf("***************************");
  while (!kbhit()) {
    outport(888, data[i]);
    gotoxy(35, 14); printf("Data out = [%d]", data[i]);
    delay(3000);
    i = i + 1;
    if (i > 3) i = 0;
  }
  outport(888, 0);
  return 0;
}
