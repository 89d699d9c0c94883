/*
 * Turns the status port's byte into one 0 or 1 per switch, and holds output bit patterns and a BCD
 * conversion.
 */
#include "board.h"

#include "pc.h"

signed char sw[5];
signed char psw;

void chk_switchs(void) {
  psw = inport(STATUS_PORT);
  psw = ~psw;
  sw[0] = (psw >> 6) & 1;
  sw[2] = (psw >> 5) & 1;
  sw[3] = (psw >> 4) & 1;
  sw[4] = (psw >> 3) & 1;
  // BUSY is inverted by the port: SW1 pressed leaves bit 7 of psw at 0.
  sw[1] = (psw & 0x80) == 0 ? 1 : 0;
}

// Neighbouring entries differ in one bit, also from the last back to the first.
const signed char half_step[8] = {0x01, 0x03, 0x02, 0x06, 0x04, 0x0C, 0x08, 0x09};
const signed char full_step_two[4] = {0x03, 0x06, 0x0C, 0x09};
const signed char full_step_door[4] = {0x30, 0x60, static_cast<signed char>(0xC0), static_cast<signed char>(0x90)};
const signed char full_step_one[4] = {0x01, 0x02, 0x04, 0x08};
const signed char running_light[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, static_cast<signed char>(0x80)};

// Adds 6 per full ten, for 0 to 99: 37 + 18 = 55, which is 0x37.
signed char bcd_seconds(int sec) { return static_cast<signed char>(sec + 6 * (sec / 10)); }
