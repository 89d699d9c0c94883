/* dcmotorkey: the DC motor of the trainer board, switched from the PC
   keyboard: R turns it right (D0), L left (D1), Enter or any other key
   switches it off, Esc switches it off and ends the program after one
   more key. */
#include "pc.h"

int main(void)
{
  signed char chk;  /* the last key read */

  clrscr();
  printf("******************************\n");
  printf("Press L for trun left moter \n");
  printf("Press R for trun right moter \n");
  printf("Press Enter for stop moter \n");
  printf("Press Esc for Exit Program\n");
  printf("******************************\n");

  do {
    chk = getch();
    if (chk == 'r' || chk == 'R') {
      gotoxy(7, 7); printf("Turn right motor ");
      outport(888, 1);
    } else if (chk == 'l' || chk == 'L') {
      gotoxy(7, 7); printf("Turn left  motor ");
      outport(888, 2);
    } else {
      gotoxy(7, 7); printf("  Turn off motor   ");
      outport(888, 0);
    }
  } while (chk != 27);
  getch();
  return 0;
}
