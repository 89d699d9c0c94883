/* liftctl: the two-floor lift model, worked with the mouse and the board.
   The car motor turns on D0..D3, the door motor on D4..D7. SW0 and SW1 call
   the car to floor 1 and floor 2, SW2 and SW3 are the bottom and top limit
   switches. The CONTROL menu chooses trips that stop at the limit switches
   (CHECK LIMIT) or that run 644 motor steps (NO LIMIT), or ends the program
   (EXIT). The status box shows the last output and the decoded inputs. */
#include "pc.h"
#include "graphics.h"
#include "toolkit.h"

int output = 888;            /* data port */
int input = 889;             /* status port */
int dmt = 100;               /* ms per lift motor step */
int gdoor = 200;             /* ms per door motor step */
signed char selec = 0;       /* 1 check limit, 2 no limit, 3 exit */
signed char lift = 2;        /* floor of the car: 1 bottom, 2 top */
signed char chk_sw2 = 10;    /* status byte shown last */
signed char data[4] = {0x03, 0x06, 0x0C, 0x09};
signed char datadoor[4] = {0x30, 0x60, (signed char)0xC0, (signed char)0x90};
signed char sw1 = 0;         /* floor-1 call from the board (SW0) */
signed char sw2 = 0;         /* floor-2 call from the board (SW1) */
signed char swm1 = 0;        /* floor-1 call from the mouse */
signed char swm2 = 0;        /* floor-2 call from the mouse */
signed char limit1 = 0;      /* bottom limit switch */
signed char limit2 = 0;      /* top limit switch */
signed char chk_sw1 = 0;     /* last status byte */
signed char chk_sw = 0;
signed char i = 0;           /* phase of the motor and door loops */
int x = 0, y = 0;            /* where the last press was */
int press = 0;               /* presses since the last mouse poll */
int y_up = 0;                /* top of the door picture: 311 floor 1, 151 floor 2 */
signed char serving = 0;     /* 1 while process_lift runs */

/* Menu keys 1 check limit, 2 no limit, 3 exit: frame, face and label. */
int key_y1[4] = {0, 295, 330, 365};
int face_y1[4] = {0, 300, 335, 370};
int label_x[4] = {0, 454, 464, 465};
int label_y[4] = {0, 308, 342, 376};
const char* label[4] = {"", "CHECK LIMIT", "NO LIMIT ", "[ EXIT ]"};

void process_lift(void);

void show_background(void)
{
  button(10, 10, 640, 460, 15, 0, 7);
  button(30, 50, 620, 430, 0, 15, 7);
  button(30, 15, 355, 45, 0, 15, 1);
  setcolor(15);
  outtextxy(40, 27, "PROGRAM CONTROL LIFT 11 DECEMBER 1998");
  button(360, 15, 620, 45, 0, 15, 14);
  setcolor(0);
  outtextxy(370, 27, " MERIDULE  INSTITUTE  KORVANE");
}

void body_lift(void)
{
  button(100, 70, 360, 410, 15, 0, 7);
  button(110, 120, 160, 380, 0, 15, 0);
  button(111, 90, 159, 120, 10, 0, 2);
  button(107, 90, 110, 380, 10, 0, 2);
  button(160, 90, 163, 380, 10, 0, 2);
  button(114, 150, 158, 210, 9, 0, 1);
  button(175, 90, 270, 395, 15, 0, 7);
  button(285, 90, 350, 395, 15, 0, 7);
  button(185, 120, 260, 220, 0, 15, 7);
  button(185, 280, 260, 380, 0, 15, 7);
  button(195, 150, 250, 210, 0, 15, 7);
  setcolor(5);
  outtextxy(205, 130, "[ 2 ]");
  setcolor(0);
  line(222, 150, 222, 209);
  button(195, 310, 250, 370, 0, 15, 7);
  setcolor(5);
  outtextxy(205, 290, "[ 1 ]");
  setcolor(0);
  line(222, 310, 222, 369);
  button(285, 90, 350, 395, 15, 0, 7);
  button(290, 120, 345, 220, 0, 15, 7);
  button(290, 280, 345, 380, 0, 15, 7);
  button(295, 155, 340, 175, 15, 0, 7);
  button(298, 158, 337, 172, 15, 0, 15);
  button(295, 180, 340, 210, 15, 0, 7);
  outtextxy(303, 192, "DOWN");
  button(295, 315, 340, 335, 15, 0, 7);
  button(298, 318, 337, 332, 15, 0, 15);
  button(295, 340, 340, 370, 15, 0, 7);
  outtextxy(310, 352, "UP");
}

void show_statusport(void)
{
  button(430, 70, 560, 215, 15, 0, 5);
  setcolor(15);
  outtextxy(450, 83, "STATUS PORT");
  button(435, 102, 490, 134, 0, 15, 0);
  outtextxy(445, 115, "PORT");
  button(495, 102, 555, 134, 0, 15, 0);
  outtextxy(505, 115, "DATA");
  button(435, 139, 490, 164, 0, 15, 0);
  button(495, 139, 555, 164, 0, 15, 0);
  button(435, 169, 490, 197, 0, 15, 0);
  button(495, 169, 555, 197, 0, 15, 0);
}

void show_menu(void)
{
  int k;

  button(430, 250, 560, 410, 15, 0, 7);
  setcolor(14);
  outtextxy(465, 265, "CONTROL");
  button(435, 290, 555, 400, 0, 15, 7);
  for (k = 1; k <= 3; k++) {
    button(440, key_y1[k], 550, key_y1[k] + 30, 15, 0, 7);
    button(445, face_y1[k], 545, face_y1[k] + 20, 14, 14, 7);
    setcolor(1);
    outtextxy(label_x[k], label_y[k], label[k]);
  }
}

/* The face of menu key k with its label, in the colours given. */
void key_face(int k, int col, int label_col)
{
  button(445, face_y1[k], 545, face_y1[k] + 20, col, col, 7);
  setcolor(label_col);
  outtextxy(label_x[k], label_y[k], label[k]);
}

void key_pressed(int k)
{
  button(440, key_y1[k], 550, key_y1[k] + 30, 0, 15, 7);
  if (k == 3) key_face(k, 12, 1);
  else key_face(k, 14, 1);
}

void key_released(int k)
{
  button(440, key_y1[k], 550, key_y1[k] + 30, 15, 0, 7);
  if (k == 3) key_face(k, 12, 12);
}

/* The mode faces: key k lit as the active mode, the other one as inactive. */
void mode_faces(int k)
{
  if (k == 1) {
    key_face(1, 10, 10);
    key_face(2, 14, 1);
  } else {
    key_face(1, 14, 1);
    key_face(2, 10, 10);
  }
}

/* The lamp of a floor: 15 off, 12 lit. */
void lamp(int floor, int col)
{
  if (floor == 1) button(298, 318, 337, 332, 15, 0, col);
  else button(298, 158, 337, 172, 15, 0, col);
}

void call_pressed(int floor)
{
  if (floor == 1) button(295, 340, 340, 370, 0, 15, 7);
  else button(295, 180, 340, 210, 0, 15, 7);
}

void call_released(int floor)
{
  if (floor == 1) {
    button(295, 340, 340, 370, 15, 0, 7);
    outtextxy(310, 352, "UP");
  } else {
    button(295, 180, 340, 210, 15, 0, 7);
    outtextxy(303, 192, "DOWN");
  }
}

void report_statusout(int port_out, int d_out)
{
  textcolor(15);
  gotoxy(57, 10); printf("%.4x", port_out);
  gotoxy(64, 10); printf("%.4x", d_out);
}

void chk_switch(void)
{
  chk_sw1 = inport(input);
  if (chk_sw1 != 0x7F) {
    chk_sw = ~chk_sw1;
    sw1 = (chk_sw & 0x40) >> 6;
    if ((chk_sw & 0x80) == 0) sw2 = 1;
    else sw2 = 0;
    limit1 = (chk_sw & 0x20) >> 5;
    limit2 = (chk_sw & 0x10) >> 4;
    if (sw1 == 1) {
      call_pressed(1);
      sound(3000); delay(1000); nosound();
      lamp(1, 12);
      call_released(1);
    }
    if (sw2 == 1) {
      call_pressed(2);
      sound(3000); delay(1000); nosound();
      lamp(2, 12);
      call_released(2);
    }
  }
  if (chk_sw1 != chk_sw2) {
    textcolor(15);
    gotoxy(57, 12); printf("%.4x", input);
    gotoxy(64, 12); printf("%d%d%d%d", sw1, sw2, limit1, limit2);
    chk_sw2 = chk_sw1;
  }
}

void press_swmouse(void)
{
  show_mouse();
  chk_mouse(&press, &x, &y);
  if (press != 1) return;
  hide_mouse();
  if (in_zone(x, y, 295, 315, 340, 370)) {
    sound(3000); delay(500); nosound();
    swm1 = 1;
    call_pressed(1);
    delay(1000);
    lamp(1, 12);
    call_released(1);
  }
  if (in_zone(x, y, 295, 155, 340, 210)) {
    sound(3000); delay(500); nosound();
    swm2 = 1;
    call_pressed(2);
    delay(1000);
    lamp(2, 12);
    call_released(2);
  }
}

void open_door(void)
{
  signed char a = 0;
  int j, loop;

  if (lift == 1) y_up = 311;
  if (lift == 2) y_up = 151;
  for (j = 1; j <= 19; j++) {
    press_swmouse();
    chk_switch();
    sound(j * 100);
    delay(500 + 50 * j);
    nosound();
  }
  lamp(lift, 15);
  for (loop = 0; loop < 40; loop++) {
    for (i = 0; i < 4; i++) {
      press_swmouse();
      chk_switch();
      outport(output, datadoor[i]);
      report_statusout(output, datadoor[i]);
      setcolor(0);
      line(222 + a, y_up, 222 + a, y_up + 59);
      line(222 - a, y_up, 222 - a, y_up + 59);
      delay(gdoor);
    }
    a = a + 1;
    if (a > 25) a = 25;
  }
  button(195, y_up - 1, 250, y_up + 59, 0, 15, 0);
}

void close_door(void)
{
  signed char a = 0;
  int loop;

  if (lift == 1) y_up = 311;
  if (lift == 2) y_up = 151;
  for (loop = 0; loop < 40; loop++) {
    for (i = 3; i >= 0; i--) {
      press_swmouse();
      chk_switch();
      outport(output, datadoor[i]);
      report_statusout(output, datadoor[i]);
      setcolor(7);
      line(196 + a, y_up, 196 + a, y_up + 58);
      line(249 - a, y_up, 249 - a, y_up + 58);
      delay(gdoor);
    }
    a = a + 1;
    if (a > 25) a = 25;
  }
  button(195, y_up - 1, 250, y_up + 59, 0, 15, 7);
  setcolor(0);
  line(222, y_up - 1, 222, y_up + 58);
  lamp(lift, 15);
}

/* Trip from floor 2 down to floor 1. y is the car picture's offset,
   0 at floor 2 and 160 at floor 1. */
void motor_down(void)
{
  int y = 0, loop = 0, loop_selec = 2000;

  do {
    for (i = 0; i < 4; i++) {
      outport(output, data[i]);
      report_statusout(output, data[i]);
      button(114, 150 + y, 158, 210 + y, 9, 0, 1);
      line(114, 149 + y, 158, 149 + y);
      chk_switch();
      press_swmouse();
      delay(dmt);
    }
    y = y + 1;
    if (selec == 2) {
      if (y > 160) y = 160;
      loop_selec = 161;
    }
    if (selec == 1) {
      chk_switch();
      if (limit1 == 1) loop_selec = 100;
      if (limit1 == 0) loop_selec = 2000;
      if (y > 155) y = 154;
    }
    loop = loop + 1;
    show_mouse();
  } while (loop < loop_selec);
  button(110, 120, 159, 379, 0, 0, 0);
  button(114, 310, 158, 370, 9, 0, 1);
  chk_switch();
  press_swmouse();
  sw1 = 0; swm1 = 0; lift = 1;
  open_door();
  delay(30000);
  close_door();
}

/* Trip from floor 1 up to floor 2, the phases backwards. */
void motor_up(void)
{
  int y = 160, loop = 0, loop_selec = 2000;

  do {
    for (i = 3; i >= 0; i--) {
      outport(output, data[i]);
      report_statusout(output, data[i]);
      button(114, 150 + y, 158, 210 + y, 9, 0, 1);
      chk_switch();
      press_swmouse();
      delay(dmt);
    }
    y = y - 1;
    if (selec == 2) {
      if (y < 0) y = 0;
      loop_selec = 161;
    }
    if (selec == 1) {
      if (y < 5) y = 6;
      chk_switch();
      if (limit2 == 0) loop_selec = 2000;
      if (limit2 == 1) loop_selec = 100;
    }
    loop = loop + 1;
    show_mouse();
  } while (loop < loop_selec);
  button(110, 120, 159, 379, 0, 0, 0);
  button(114, 150, 158, 210, 9, 0, 1);
  chk_switch();
  press_swmouse();
  sw2 = 0; swm2 = 0; lift = 2;
  delay(3000);
  open_door();
  delay(30000);
  close_door();
}

void control_menu(void)
{
  show_mouse();
  chk_mouse(&press, &x, &y);
  if (press != 1 || x <= 440) return;
  hide_mouse();
  if (in_zone(x, y, 440, 295, 550, 325)) {
    key_pressed(1);
    delay(1000);
    key_released(1);
    selec = 1;
  } else if (in_zone(x, y, 440, 330, 550, 360)) {
    key_pressed(2);
    delay(1000);
    key_released(2);
    selec = 2;
  } else if (in_zone(x, y, 440, 365, 550, 395)) {
    key_pressed(3);
    delay(3000);
    key_released(3);
    sound(3000); delay(500); nosound();
    selec = 3;
    closegraph();
    exit(0);
  }
  if (selec == 1) {
    sound(3000); delay(500); nosound();
    mode_faces(1);
    /* Inside the service loop the new mode takes over at its next pass. */
    if (serving == 0) process_lift();
  } else if (selec == 2) {
    sound(3000); delay(500); nosound();
    mode_faces(2);
    if (serving == 0) process_lift();
  }
  show_mouse();
}

void process_lift(void)
{
  serving = 1;
  while (selec == 1 || selec == 2) {
    chk_switch();
    press_swmouse();
    if (lift == 1) {
      press_swmouse();
      chk_switch();
      if (swm2 == 1 || sw2 == 1) motor_up();
      if (lift == 1 && (swm1 == 1 || sw1 == 1)) {
        open_door();
        delay(30000);
        close_door();
        swm1 = 0; sw1 = 0;
      }
    }
    if (lift == 2) {
      press_swmouse();
      chk_switch();
      if (swm1 == 1 || sw1 == 1) motor_down();
      if (lift == 2 && (swm2 == 1 || sw2 == 1)) {
        open_door();
        delay(30000);
        close_door();
        swm2 = 0; sw2 = 0;
      }
    }
    control_menu();
  }
  serving = 0;
}

int main(void)
{
  open_graph();
  reset_mouse();
  hide_mouse();
  limx_mouse();
  limy_mouse();
  show_background();
  body_lift();
  show_statusport();
  show_menu();
  chk_switch();
  report_statusout(output, 0);
  while (selec != 3) control_menu();
  return 0;
}
