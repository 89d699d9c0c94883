// The operations of the virtual PC that the kit's DOS programs are written on:
// ports, delay, speaker, the text console and the keyboard. A program includes
// this header in place of the DOS compiler's conio.h and dos.h; which screen,
// keyboard and board sit behind the calls is decided by `kit` for each run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// 16-bit port write: the low byte goes to `port`, the high byte to `port` + 1.
void outport(int port, int value);
// 16-bit port read: the low byte from `port`, the high byte from `port` + 1.
int inport(int port);
// Busy wait of the given number of milliseconds.
void delay(unsigned milliseconds);
// Starts or retunes the speaker; 18 Hz or less leaves the tone as it is.
void sound(std::uint16_t frequency);
void nosound(void);

// Non-zero while a key is waiting; the key stays in the buffer.
int kbhit(void);
// Next key code without echo; an extended key comes as 0 and then its scan code.
int getch(void);

void clrscr(void);
void gotoxy(int x, int y);
int wherex(void);
int wherey(void);
void textcolor(int color);
void textbackground(int color);
void textattr(int attribute);
// Writes straight to the screen at the cursor in the current colours.
int cprintf(const char* format, ...) __attribute__((format(__printf__, 1, 2)));
int putch(int c);
// Writes through standard output at the cursor, keeping the screen's colours.
int pc_printf(const char* format, ...) __attribute__((format(__printf__, 1, 2)));
int pc_puts(const char* text);
int pc_putchar(int c);
// Reads one line from the keyboard with echo, at most `size` - 1 characters
// kept; the rest of a longer line is read and dropped.
char* pc_gets(char* buffer, std::size_t size);

// The DOS programs print with printf and read lines with gets; on the virtual
// PC both go to its console, and gets never writes past the caller's array.
#define printf pc_printf
#define puts pc_puts
#define putchar pc_putchar
template <std::size_t N>
inline char* gets(char (&buffer)[N]) {
  return pc_gets(buffer, N);
}
