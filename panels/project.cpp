/* project: the gate of the trainer board's gate model, driven by its
   stepping motor and shown on the graphics screen. The gate opens with the
   OPEN key of the menu or the board's switch SW0 and closes with CLOSE or
   SW2; while it stands, stars come out in the night sky. EXIT or Esc ends
   the program, always with the gate open.
   The same source builds trainpanel (with TRAINPANEL defined), whose motor
   steps every 200 ms instead of every 2000 ms. */
#include "pc.h"
#include "graphics.h"
#include "toolkit.h"

signed char limit1 = 1;   /* gate: 1 open, 2 closed */
signed char chk_m = 4;    /* menu choice: 1 open, 2 close, 3 exit, 4 none */
#ifdef TRAINPANEL
int delay_motor = 200;    /* step time in ms */
#else
int delay_motor = 2000;
#endif
void *image1;             /* the picture under the gate, (260, 310)-(435, 380) */
void *image2;             /* the same down to row 400 */
signed char i = 0;        /* phase index of the gate loops */
signed char chk = 0;      /* last key read, 27 ends the program */
int x = 0, y = 0;         /* position of the last press */
signed char inchk = 0;    /* low byte of the last status read */
int press = 0;            /* press count of the last mouse poll */

void motorup(void)
{
  signed char dataup[4] = {0x03, 0x06, 0x0C, 0x09};
  signed char y;   /* gate offset: 90 closed, 0 open */
  signed char dl;  /* cycles done */

  dl = 0;
  y = 90;
  while (dl < 25 && limit1 == 2) {
    for (i = 0; i < 4; i++) {
      outport(888, dataup[i]);
      sound(200);
#ifndef TRAINPANEL
      delay(2000);
#endif
      delay(delay_motor);
      nosound();
      setcolor(2);
      line(261, y + 306, 429, y + 306);
      button(260, y + 290, 430, y + 305, 0, 0, 12);
      button(274, y + 290, 289, y + 305, 15, 15, 15);
      button(306, y + 290, 320, y + 305, 15, 15, 15);
      button(336, y + 290, 350, y + 305, 15, 15, 15);
      button(366, y + 290, 382, y + 305, 15, 15, 15);
      button(399, y + 290, 415, y + 305, 15, 15, 15);
      setcolor(2);
      line(261, y + 306, 429, y + 306);
      if (y == 80 || y == 70 || y == 60 || y == 50) putimage(260, 310, image2, COPY_PUT);
      y = y - 1;
      if (y < 0) y = 0;
    }
    dl = dl + 1;
  }
  putimage(260, 310, image2, COPY_PUT);
  limit1 = 1;
}

void motordown(void)
{
  signed char datadown[4] = {0x09, 0x0C, 0x06, 0x03};
  signed char y;   /* gate offset: 0 open, 90 closed */
  signed char dl;  /* cycles done */

  dl = 0;
  y = 0;
  while (dl < 25 && limit1 == 1) {
    for (i = 0; i < 4; i++) {
      outport(888, datadown[i]);
      sound(320);
      delay(delay_motor);
      nosound();
      setcolor(2);
      line(261, y + 289, 429, y + 289);
      button(260, y + 290, 430, y + 305, 0, 15, 12);
      button(274, y + 290, 289, y + 305, 15, 15, 15);
      button(306, y + 290, 320, y + 305, 15, 15, 15);
      button(336, y + 290, 350, y + 305, 15, 15, 15);
      button(366, y + 290, 382, y + 305, 15, 15, 15);
      button(399, y + 290, 415, y + 305, 15, 15, 15);
      delay(delay_motor);
      if (y == 60 || y == 70 || y == 80 || y == 90) putimage(260, 310, image1, COPY_PUT);
      y = y + 1;
      if (y > 90) y = 90;
    }
    dl = dl + 1;
  }
  putimage(260, 310, image1, COPY_PUT);
  limit1 = 2;
}

void star(void)
{
  int dlamp, count, c, x, y;

  dlamp = 0;
  count = 0;
  button(50, 100, 610, 230, 0, 15, 0);
  do {
    if (dlamp == 10) outport(888, 0x01);
    if (limit1 == 1) outport(888, 0x11);
    delay(500);
    x = rand() % 480;
    y = rand() % 80;
    c = rand() % 16;
    putpixel(x + 70, y + 120, c);
    if (y == 40) {
      button(50, 100, 610, 230, 0, 15, 0);
      setcolor(15);
      line(51, 229, 610, 229);
      line(52, 228, 610, 228);
      line(609, 101, 609, 229);
      line(608, 102, 608, 228);
      sound(y * 100);
      delay(c * 100);
      nosound();
    }
    if (x > 80 && x < 550 && y > 15 && y < 50) {
      count = count + 1;
      if (count == 15) {
        setcolor(c);
        outtextxy(x, y + 120, "ELECTORNICS");
        count = 0;
      }
    }
    if (kbhit()) chk = getch();
    inchk = inport(889);
    dlamp = dlamp + 1;
    chk_mouse(&press, &x, &y);
    if (press == 1) {
      hide_mouse();
      if (in_zone(x, y, 510, 270, 600, 290)) {
        chk_m = 1;
        button(510, 270, 600, 290, 0, 15, 7);
        setcolor(12); outtextxy(539, 277, "OPEN");
        delay(1000);
        button(510, 270, 600, 290, 15, 0, 7);
        setcolor(15); outtextxy(539, 277, "OPEN");
      }
      if (in_zone(x, y, 510, 295, 600, 315)) {
        chk_m = 2;
        button(510, 295, 600, 315, 0, 15, 7);
        setcolor(12); outtextxy(535, 302, "CLOSE");
        delay(1000);
        button(510, 295, 600, 315, 15, 0, 7);
        setcolor(15); outtextxy(535, 302, "CLOSE");
      }
      if (in_zone(x, y, 510, 320, 600, 340)) {
        chk_m = 3;
        button(510, 320, 600, 340, 0, 15, 7);
        setcolor(12); outtextxy(539, 327, "EXIT");
        delay(1000);
        button(510, 320, 600, 340, 15, 0, 7);
        setcolor(15); outtextxy(539, 327, "EXIT");
      }
    } else {
      chk_m = 4;
    }
    show_mouse();
  } while (inchk == 0x7F && chk != 27 && chk_m == 4);
}

void menu_control(void)
{
  button(500, 245, 610, 350, 15, 0, 7);
  setcolor(5); outtextxy(528, 253, "CONTROL");
  button(505, 265, 605, 345, 0, 15, 7);
  button(510, 270, 600, 290, 15, 0, 7);
  setcolor(15); outtextxy(539, 277, "OPEN");
  button(510, 295, 600, 315, 15, 0, 7);
  setcolor(15); outtextxy(535, 302, "CLOSE");
  button(510, 320, 600, 340, 15, 0, 7);
  setcolor(15); outtextxy(539, 327, "EXIT");
}

void picbackg(void)
{
  int k;

  button(20, 30, 700, 460, 15, 0, 2);       /* ground */
  button(20, 355, 700, 405, 7, 0, 8);       /* track bed */
  button(60, 365, 700, 368, 15, 0, 8);      /* upper rail */
  button(20, 390, 600, 393, 15, 0, 8);      /* lower rail */
  button(50, 100, 610, 230, 0, 15, 0);      /* sky */
  button(20, 30, 640, 70, 15, 0, 7);        /* title bar */
  button(25, 35, 395, 65, 0, 15, 7);
  setcolor(1); outtextxy(50, 45, "ELECTRONICS MERIDALE INSTITUTE KORVANE");
  button(400, 35, 635, 65, 0, 15, 7);
  setcolor(0); outtextxy(425, 45, "COMPUTER CONTROL SYSTEMS");
  setcolor(15); line(20, 439, 640, 439);    /* bottom bar */
  button(20, 440, 640, 460, 15, 0, 7);
  button(100, 280, 220, 330, 15, 8, 7);     /* building */
  button(110, 290, 210, 320, 8, 15, 7);     /* window frame */
  button(111, 290, 158, 320, 8, 15, 7);     /* left pane */
  button(162, 290, 209, 320, 8, 15, 7);     /* right pane */
  button(110, 320, 211, 322, 15, 8, 7);     /* sill */
  button(90, 330, 230, 335, 15, 8, 7);      /* base */
  for (k = 0; k <= 14; k++) sbar(80 + 40 * k, 369, 89 + 40 * k, 389, 15, 0);  /* sleepers */
  button(260, 290, 430, 305, 15, 15, 12);   /* gate panel, open */
  button(274, 290, 289, 305, 15, 15, 15);   /* its windows */
  button(306, 290, 320, 305, 15, 15, 15);
  button(336, 290, 350, 305, 15, 15, 15);
  button(366, 290, 382, 305, 15, 15, 15);
  button(399, 290, 415, 305, 15, 15, 15);
  button(250, 275, 260, 425, 15, 0, 0);     /* left post */
  button(430, 275, 440, 425, 15, 0, 0);     /* right post */
  button(250, 275, 440, 280, 15, 0, 0);     /* cross beam */
  setcolor(1);                              /* roof */
  for (k = 1; k <= 27; k++) line(80 + 3 * k, 285 - k, 240 - 3 * k, 285 - k);
  menu_control();
}

void process1(void)
{
  start_mouse();
  show_mouse();
  image1 = malloc(imagesize(260, 310, 435, 380));
  image2 = malloc(imagesize(260, 310, 435, 400));
  getimage(260, 310, 435, 380, image1);
  getimage(260, 310, 435, 400, image2);
  do {
    chk_mouse(&press, &x, &y);
    if (press == 1) {
      if (in_zone(x, y, 510, 270, 600, 290)) chk_m = 1;
      if (in_zone(x, y, 510, 295, 600, 315)) chk_m = 2;
      if (in_zone(x, y, 510, 320, 600, 340)) chk_m = 3;
    }
    inchk = inport(889);
    if (inchk == 0x3F) motorup();
    if (chk_m == 1) motorup();
    if (inchk == 0x5F) motordown();
    if (chk_m == 2) motordown();
    if (inchk == 0x7F) star();
    if (kbhit()) chk = getch();
  } while (chk != 27 && chk_m != 3);
  motorup();
  delay(10000);
}

int main(void)
{
  clrscr();
  open_graph();
  picbackg();
  process1();
  return 0;
}
