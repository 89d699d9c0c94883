/* stepmotor: the stepping motor of the trainer board turns in half steps,
   one step every 2000 ms, worked by the board's switches. The program reads
   the whole status byte and compares it with exact values: 0x7E turns the
   motor off, 0x5E runs it left, 0x3E right, 0x77 ends the program. A run
   goes on while each step reads one of its own bytes and never looks at
   the keyboard; a key ends the program once no run is going. */
#include "pc.h"

static short time = 2000; /* milliseconds per step (static: libc has a time() of its own) */
signed char i = 0;      /* next pattern in the running table */
signed char chk = 0;    /* the last status byte read */

void go_left(void)
{
  signed char data[8] = {0x09, 0x08, 0x0C, 0x04, 0x06, 0x02, 0x03, 0x01};

  textcolor(4);
  gotoxy(30, 16); cprintf("< Trun  Left Motor >");
  gotoxy(31, 17); cprintf("Data out = ");
  i = 0;
  do {
    outport(888, data[i]);
    gotoxy(42, 17); cprintf("[%.4x]", data[i]);
    textcolor(i + 2);
    gotoxy(41 - i, 19); cprintf("  <<  ");
    i = i + 1;
    if (i > 7) i = 0;
    delay(time);
    chk = inport(889);
  } while (chk == 0x7F || chk == (signed char)0xFF || chk == 0x5F);
}

void go_right(void)
{
  signed char data[8] = {0x01, 0x03, 0x02, 0x06, 0x04, 0x0C, 0x08, 0x09};

  textcolor(3);
  gotoxy(30, 16); cprintf("< Trun Right Motor >");
  gotoxy(31, 17); cprintf("Data out = ");
  i = 0;
  do {
    outport(888, data[i]);
    gotoxy(42, 17); cprintf("[%.4x]", data[i]);
    textcolor(i + 1);
    gotoxy(32 + i, 19); cprintf("  >>  ");
    i = i + 1;
    if (i > 7) i = 0;
    delay(time);
    chk = inport(889);
  } while (chk == 0x7F || chk == 0x6F);
}

void go_stop(void)
{
  outport(888, 0);
  textcolor(15);
  gotoxy(30, 16); cprintf("< Trun  off  Motor >\a");
  gotoxy(31, 17); cprintf("Data out = [0000]");
}

int main(void)
{
  int k;

  clrscr();
  textcolor(14); textbackground(2);
  gotoxy(25, 7);
  for (k = 0; k < 32; k++) cprintf("%c", 0xCD);
  gotoxy(25, 8); cprintf(" PROGRAM CONTROL STEPPING MOTOR ");
  textcolor(10);
  gotoxy(25, 9);  cprintf(" Press  SW[0]  Trun Off   Motor ");
  gotoxy(25, 10); cprintf(" Press  SW[1]  Trun On    Motor ");
  gotoxy(25, 11); cprintf(" Press  SW[2]  Trun Left  Motor ");
  gotoxy(25, 12); cprintf(" Press  SW[3]  Trun Right Motor ");
  gotoxy(25, 13); cprintf(" Press  SW[4]  for Exit Program ");
  gotoxy(25, 14);
  for (k = 0; k < 32; k++) cprintf("%c", 0xCD);
  textbackground(0);

  do {
    chk = inport(889);
    if (chk == 0x7E) go_stop();
    else if (chk == 0x5E) go_left();
    else if (chk == 0x3E) go_right();
    else if (chk == 0x77) exit(0);
  } while (chk != 0x77 && !kbhit());
  return 0;
}
