/* clockout: counts the seconds 00 to 59, one every 7000 ms, on the screen
   and in packed BCD on the eight output lines (tens on D7..D4, units on
   D3..D0), then starts again at 00. A key ends the program between two
   counts; the key is left waiting and the last value stays on the board. */
#include "pc.h"

int main(void)
{
  signed char sec;      /* seconds, 0 to 59 */
  signed char hex_sec;  /* the same in packed BCD */

  clrscr();
  printf("***********************\n");
  printf("     Program Clock     \n");
  printf(" Press any key to Exit \n");
  printf("***********************\n");
  do {
    sec = 0;
    while (sec < 60 && !kbhit()) {
      gotoxy(7, 5); printf("Time = [%.2d]", sec);
      hex_sec = sec + 6 * (sec / 10);
      outport(888, hex_sec);
      delay(7000);
      sec = sec + 1;
    }
  } while (!kbhit());
  return 0;
}
