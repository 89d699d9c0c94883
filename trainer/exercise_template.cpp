// kit: board=leds summary="lights the LEDs while SW0 is pressed"
/* An exercise of your own: the LEDs light while SW0 is pressed; any key
   ends the program. The board's ports are DATA_PORT (the LEDs D0 to D7)
   and STATUS_PORT (the switches); chk_switchs() reads the switches into
   sw[0] to sw[4]. */
#include "pc.h"
#include "board.h"

int main(void)
{
  clrscr();
  textcolor(15);
  gotoxy(18, 12); cprintf("Press SW0 to light the LEDs, any key to end.");
  do {
    chk_switchs();
    if (sw[0] == 1) outport(DATA_PORT, 0xFF);
    else outport(DATA_PORT, 0x00);
    delay(50);
  } while (!kbhit());
  getch();
  outport(DATA_PORT, 0x00);
  return 0;
}
