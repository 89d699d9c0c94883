/* stepkeys: the stepping motor of the trainer board turns in half steps,
   one step every 100 ms, worked from the PC keyboard: L runs it left, R
   right, any other key stops it, Esc ends the program. A run goes on until
   the next key; L during a right run or R during a left run turns the
   motor the other way at once. */
#include "pc.h"

signed char control = 0; /* the last key read */

void key_left(void)
{
  signed char i;
  signed char data[8] = {0x01, 0x03, 0x02, 0x06, 0x04, 0x0C, 0x08, 0x09};

  i = 0;
  gotoxy(30, 17); printf("   Motor Turn Left   ");
  while (control == 'L' || control == 'l') {
    gotoxy(42 - i, 15); textcolor(i); cprintf(" <  ");
    outport(888, data[i]);
    delay(100);
    i = i + 1;
    if (i > 7) i = 0;
    if (kbhit()) control = getch();
  }
}

void key_right(void)
{
  signed char i;
  signed char data[8] = {0x09, 0x08, 0x0C, 0x04, 0x06, 0x02, 0x03, 0x01};

  i = 0;
  gotoxy(30, 17); printf("   Motor Turn Right  ");
  while (control == 'R' || control == 'r') {
    gotoxy(35 + i, 15); textcolor(i); cprintf(" >  ");
    outport(888, data[i]);
    delay(100);
    i = i + 1;
    if (i > 7) i = 0;
    if (kbhit()) control = getch();
  }
}

int main(void)
{
  clrscr();
  gotoxy(25, 8);  printf("*********************************");
  gotoxy(25, 9);  printf("   Press L for Turn  Left Motor  ");
  gotoxy(25, 10); printf("   Press R for Turn Right Motor  ");
  gotoxy(25, 11); printf("   Press any   key for Turn OFF   ");
  gotoxy(25, 12); printf("   Press Esc   to  Exit Program  ");
  gotoxy(25, 13); printf("*********************************");

  do {
    control = getch();
    /* The key that ends a run may start the run the other way. */
    while (control == 'L' || control == 'l' || control == 'R' || control == 'r') {
      if (control == 'L' || control == 'l') key_left();
      else key_right();
    }
    outport(888, 0);
    gotoxy(30, 17); printf("     Motor Stop!       ");
  } while (control != 27);
  outport(888, 0);
  return 0;
}
