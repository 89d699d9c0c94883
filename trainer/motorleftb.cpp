/* motorleftb: the stepping motor of the trainer board turns left, one
   phase on at a time, a step every 3000 ms; each pattern is shown once its
   step is done. Any key puts the outputs off and ends the program; the key
   is left waiting. */
#include "pc.h"

int main(void)
{
  signed char data[4] = {0x01, 0x02, 0x04, 0x08};
  signed char i = 0;  /* next pattern in the table */

  clrscr();
  gotoxy(30, 10); printf("***************************");
  gotoxy(30, 11); printf("     Motor turn Left       ");
  gotoxy(30, 12); printf("   Press Any key to Exit   ");
  gotoxy(30, 13); printf("***************************");
  while (!kbhit()) {
    outport(888, data[i]);
    delay(3000);
    gotoxy(36, 15); printf("Data out = [%d]", data[i]);
    i = i + 1;
    if (i > 3) i = 0;
  }
  outport(888, 0);
  return 0;
}
