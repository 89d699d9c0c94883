// The trainer board as the trainer programs see it: the two ports, the
// switch flags, the output sequences and the seconds in packed BCD.
//
// Patterns, flags and status bytes are signed bytes, as the programs hold
// them; passed on to outport or a print format they widen with their sign,
// so the pattern 0x80 goes out as the word 0xFF80 and prints as ff80.
#pragma once

// Data port: the eight output lines D0..D7.
#define DATA_PORT 888
// Status port: the switches SW0..SW4 on bits 6, 7, 5, 4, 3.
#define STATUS_PORT 889

// Pressed flags of SW0..SW4 (1 while pressed), rewritten by chk_switchs.
extern signed char sw[5];
// The complemented status byte of the last read.
extern signed char psw;

// Reads the status port once and rewrites psw and the five flags.
void chk_switchs(void);

// The output sequences, in table order.
extern const signed char half_step[8];          // 01 03 02 06 04 0C 08 09
extern const signed char full_step_two[4];      // 03 06 0C 09
extern const signed char full_step_door[4];     // 30 60 C0 90: the same on D4..D7
extern const signed char full_step_one[4];      // 01 02 04 08
extern const signed char running_light[8];      // 01 02 04 ... 80

// The seconds 0..59 as two BCD digits: tens in D7..D4, units in D3..D0.
signed char bcd_seconds(int sec);
