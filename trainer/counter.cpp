/* counter: counts how often SW0 is seen pressed, looking at the status
   byte once every 2500 ms (the byte 0x3E: SW0 down, idle bits 110).
   A switch held down counts once per look. The count is one byte and
   shows 000 to 255, then starts again at 000. Any key ends the program. */
#include "pc.h"

int main(void)
{
  signed char chk_sw;   /* the last status byte read */
  signed char num = 0;  /* looks that saw SW0 pressed */

  clrscr();
  do {
    chk_sw = inport(889);
    delay(2500);
    if (chk_sw == 0x3E) num = num + 1;
    gotoxy(35, 10); printf("Counter number = [%.3d]", (unsigned char)num);
  } while (!kbhit());
  getch();
  return 0;
}
