// The operations of pc.h, each one step of the machine.
#include "pc.h"

#include <cstdarg>
#include <algorithm>
#include <string>

#include "api/format16.h"
#include "api/the_machine.h"
#include "graphics/graphics_text.h"

using kitpc::Machine;

namespace {
Machine& pc() { return kitpc::the_machine(); }

// The screen only counts the bell characters in the text; they are rung here once all of it is
// written. cprintf and putch come this way.
void console_out(const std::string& text) {
  Machine& m = pc();
  const int bells = m.screen().console_write(text);
  for (int i = 0; i < bells; ++i) m.bell();
}

}  // namespace

// Carries the standard output functions and the echo of pc_gets to whichever screen is active.
// Both branches return a count of bells, rung after the whole text is out.
void kitpc::teletype_out(const std::string& text) {
  Machine& m = pc();
  int bells = 0;
  if (m.graphics_mode()) {
    // In a graphics mode the BIOS teletype draws the characters.
    bells = kitpc::teletype_write(m.graphics(), text);
  } else {
    bells = m.screen().tty_write(text);
  }
  for (int i = 0; i < bells; ++i) m.bell();
}

void outport(int port, int value) {
  Machine& m = pc();
  m.tick();
  m.log().write(m.now_us(), "out %04x %04x", port & 0xFFFF, value & 0xFFFF);
  // The ports take the value before port_written is told, so whatever follows from that call finds
  // them already changed.
  m.ports().write_word(port, static_cast<std::uint16_t>(value));
  m.port_written(port, static_cast<std::uint16_t>(value));
  m.acted();
}

int inport(int port) {
  Machine& m = pc();
  m.tick();
  const int value = m.ports().read_word(port);
  m.port_read(port, static_cast<std::uint16_t>(value));
  // The two bytes are reported separately, the low one packed with its port: port 0x0379 reading
  // 0x127F reports 0x03797F, then 0x12 as the high byte.
  m.observed(Machine::Probe::port_low, (port << 8) | (value & 0xFF));
  m.observed(Machine::Probe::port_high, value >> 8);
  return value;
}

void delay(unsigned milliseconds) { pc().wait_ms(milliseconds); }

void sound(std::uint16_t frequency) {
  Machine& m = pc();
  m.tick();
  m.log().write(m.now_us(), "sound %u", static_cast<unsigned>(frequency));
  m.speaker().sound(frequency);
  m.acted();
}

void nosound(void) {
  Machine& m = pc();
  m.tick();
  m.log().write(m.now_us(), "nosound");
  m.speaker().nosound();
  m.acted();
}

int kbhit(void) { return pc().key_waiting() ? 1 : 0; }

int getch(void) { return pc().read_key_code(); }

void clrscr(void) {
  Machine& m = pc();
  m.tick();
  m.screen().clear();
}

// Programs count positions from 1 and the machine from 0, so (1, 1) is stored as (0, 0), and
// wherex and wherey add the 1 back. The tick is made even when the position is then ignored.
void gotoxy(int x, int y) {
  Machine& m = pc();
  m.tick();
  // Positions outside the screen are ignored, as the console library did.
  if (m.graphics_mode()) {
    using kitpc::GraphicsScreen;
    if (x < 1 || x > GraphicsScreen::text_columns || y < 1 || y > GraphicsScreen::text_rows) return;
    m.graphics().text_cursor = {x - 1, y - 1};
    return;
  }
  if (x < 1 || x > m.screen().columns() || y < 1 || y > kitpc::TextScreen::rows) return;
  m.screen().set_cursor(x - 1, y - 1);
}

int wherex(void) {
  Machine& m = pc();
  m.tick();
  return (m.graphics_mode() ? m.graphics().text_cursor.column : m.screen().cursor_x()) + 1;
}

int wherey(void) {
  Machine& m = pc();
  m.tick();
  return (m.graphics_mode() ? m.graphics().text_cursor.row : m.screen().cursor_y()) + 1;
}

void textcolor(int color) {
  Machine& m = pc();
  m.tick();
  auto& a = m.screen().text_attribute;
  // Bits 4 to 6, the background, stay; the colour and bit 7 are replaced. On attribute 0x1F,
  // colour 4 gives 0x14 and colour 0x84 gives 0x94, so a colour without bit 7 also clears that
  // bit.
  a = static_cast<std::uint8_t>((a & 0x70) | (color & 0x8F));
}

void textbackground(int color) {
  Machine& m = pc();
  m.tick();
  auto& a = m.screen().text_attribute;
  // Only three bits of the colour fit, and bit 7 stays as textcolor left it: on attribute 0x94,
  // colour 10 is cut to 2 and gives 0xA4.
  a = static_cast<std::uint8_t>((a & 0x8F) | ((color & 0x07) << 4));
}

void textattr(int attribute) {
  Machine& m = pc();
  m.tick();
  m.screen().text_attribute = static_cast<std::uint8_t>(attribute);
}

int cprintf(const char* format, ...) {
  pc().tick();
  va_list args;
  va_start(args, format);
  const std::string text = kitpc::format16(format, args);
  va_end(args);
  console_out(text);
  return static_cast<int>(text.size());
}

int putch(int c) {
  pc().tick();
  console_out(std::string(1, static_cast<char>(c)));
  // The character comes back as an unsigned byte, so putch(-1) returns 255.
  return c & 0xFF;
}

int pc_printf(const char* format, ...) {
  pc().tick();
  va_list args;
  va_start(args, format);
  const std::string text = kitpc::format16(format, args);
  va_end(args);
  kitpc::teletype_out(text);
  return static_cast<int>(text.size());
}

// `text` must not be null, since a std::string is built from it.
int pc_puts(const char* text) {
  pc().tick();
  kitpc::teletype_out(std::string(text) + "\n");
  return 0;
}

int pc_putchar(int c) {
  pc().tick();
  kitpc::teletype_out(std::string(1, static_cast<char>(c)));
  return c & 0xFF;
}

// The whole line is kept until Enter, however small the buffer, so that Backspace works on what
// was really typed. With size 4, typing abcde and one Backspace leaves abcd in `line`, and the
// caller gets abc.
char* pc_gets(char* buffer, std::size_t size) {
  // DOS's line input: typed characters echo, Backspace takes one back, Enter
  // ends the line. What does not fit the caller's buffer is dropped.
  Machine& m = pc();
  std::string line;
  for (;;) {
    const kitpc::Key key = m.read_key();
    if (key.ch == '\r') break;
    if (key.ch == '\b') {
      if (!line.empty()) {
        line.pop_back();
        // Steps back, blanks the character and steps back again. On an empty line nothing is
        // echoed, so a prompt before the input is not erased.
        kitpc::teletype_out("\b \b");
      }
      continue;
    }
    if (key.ch == 0) continue;  // extended keys type nothing
    line += static_cast<char>(key.ch);
    kitpc::teletype_out(std::string(1, static_cast<char>(key.ch)));
  }
  kitpc::teletype_out("\n");
  m.acted();
  // With no room even for the terminator nothing is stored; size - 1 below would wrap round to a
  // huge count.
  if (size == 0) return buffer;
  const std::size_t kept = std::min(line.size(), size - 1);
  std::memcpy(buffer, line.data(), kept);
  buffer[kept] = '\0';
  return buffer;
}
