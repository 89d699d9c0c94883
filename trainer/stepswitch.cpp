/* stepswitch: the stepping motor of the trainer board turns in half steps.
   SW0 turns it left, SW1 right, SW2 makes it faster, SW3 slower, SW4
   switches it off; any key on the PC keyboard ends the program. */
#include "pc.h"
#include "board.h"

static short time = 2000; /* milliseconds per step, 30 to 3000 (static: libc has a time() of its own) */
signed char i = 0;      /* next pattern in the running table */
signed char control = 0; /* 1 while running left, 2 while running right */

void stepping_left(void)
{
  signed char data[8] = {0x01, 0x03, 0x02, 0x06, 0x04, 0x0C, 0x08, 0x09};

  textcolor(4);
  gotoxy(30, 16); cprintf("< Turn  Left  Motor >");
  gotoxy(33, 17); cprintf("Data out =  ");
  i = 0;
  do {
    control = 1;
    outport(888, data[i]);
    gotoxy(44, 17); cprintf("[%.2d]", data[i]);
    textcolor(i + 2);
    gotoxy(43 - i, 19); cprintf(" * ");
    i = i + 1;
    if (i > 7) i = 0;
    delay(time);
    sound(((4000 - time) / 10) * (i * 2));
    textcolor(15);
    gotoxy(45, 21); cprintf("%.4d", time);
    chk_switchs();
    if (sw[2] == 1) {
      time = time - 10;
      if (time < 30) time = 30;
    }
    if (sw[3] == 1) {
      time = time + 10;
      if (time > 3000) time = 3000;
    }
    if (sw[1] == 1 || sw[4] == 1) control = 0;
  } while (control == 1 && !kbhit());
  nosound();
}

void stepping_right(void)
{
  signed char data[8] = {0x09, 0x08, 0x0C, 0x04, 0x06, 0x02, 0x03, 0x01};

  textcolor(3);
  gotoxy(30, 16); cprintf("< Turn  Right Motor >");
  gotoxy(33, 17); cprintf("Data out =  ");
  i = 0;
  do {
    control = 2;
    outport(888, data[i]);
    gotoxy(44, 17); cprintf("[%.2d]", data[i]);
    textcolor(i + 1);
    gotoxy(34 + i, 19); cprintf(" * ");
    i = i + 1;
    if (i > 7) i = 0;
    delay(time);
    sound(((4000 - time) / 15) * i * 3);
    textcolor(15);
    gotoxy(45, 21); cprintf("%.4d", time);
    chk_switchs();
    if (sw[2] == 1) {
      time = time - 10;
      if (time < 30) time = 30;
    }
    if (sw[3] == 1) {
      time = time + 5;
      if (time > 3000) time = 3000;
    }
    if (sw[0] == 1 || sw[4] == 1) control = 0;
  } while (control == 2 && !kbhit());
  nosound();
}

void stepping_stop(void)
{
  outport(888, 0);
  textcolor(15);
  gotoxy(30, 16); cprintf("<  Turn  off Motor  >");
  outport(888, 0);
  gotoxy(33, 17); cprintf("Data out = [00]");
}

int main(void)
{
  int k;

  clrscr();
  textcolor(13); textbackground(4);
  gotoxy(25, 7);
  for (k = 0; k < 32; k++) cprintf("%c", 0xCD);
  gotoxy(25, 8); cprintf(" PROGRAM CONTROL STEPPING MOTOR ");
  textcolor(10); textbackground(1);
  gotoxy(25, 9);  cprintf(" Press SW[0] Turn  Left   Motor ");
  gotoxy(25, 10); cprintf(" Press SW[1] Turn  Right  Motor ");
  gotoxy(25, 11); cprintf(" Press SW[2] Speed    up  Motor ");
  gotoxy(25, 12); cprintf(" Press SW[3] Speed  down  Motor ");
  gotoxy(25, 13); cprintf(" Press SW[4] Turn    Off  Motor ");
  gotoxy(25, 14);
  for (k = 0; k < 32; k++) cprintf("%c", 0xCD);
  textcolor(15); textbackground(0);
  gotoxy(30, 21); cprintf("[ Delay Time = 3000 ]");

  do {
    chk_switchs();
    if (sw[0] == 1) stepping_left();
    if (sw[1] == 1) stepping_right();
    if (sw[4] == 1) stepping_stop();
  } while (!kbhit());
  getch();
  return 0;
}
