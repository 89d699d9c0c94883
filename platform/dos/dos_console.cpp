// DOS's character functions: standard input is handle 0 and standard
// output handle 1, so that a program whose handles were redirected reads
// and writes its files through them; Ctrl-C read from the console is a
// break where DOS looks for one.
#include <cstring>

#include "dos/dos_files.h"

namespace kitpc {

namespace {
constexpr int ctrl_c = 0x03, backspace = 0x08, tab = 0x09, line_feed = 0x0A, carriage_return = 0x0D, escape = 0x1B,
              bell = 0x07;
// The scan codes of the keys DOS's line editing knows, after an extended key's 0.
constexpr int key_f1 = 0x3B, key_f3 = 0x3D, key_left = 0x4B, key_right = 0x4D;
}  // namespace

// DOS says a break on the console itself, wherever standard output goes.
void DosFiles::said_break() {
  if (console_write) console_write("^C\r\n");
  break_pressed();
}

bool DosFiles::input_ready() {
  const OpenFile* in = handle(0);
  if (!in) return false;
  if (in->device && *in->device == "CON") return console_ready && console_ready();
  if (in->device) return false;
  std::int64_t position = 0, end = 0;
  if (in->file->seek(0, 1, position) || in->file->seek(0, 2, end) ||
      in->file->seek(static_cast<std::int32_t>(position), 0, position))
    return false;
  return position < end;
}

void DosFiles::output(std::string_view text) {
  if (text.empty()) return;
  std::uint16_t done = 0;
  write(1, text.data(), static_cast<std::uint16_t>(text.size()), done);
}

// The next character of standard input, -1 at the end of a redirected one.
int DosFiles::input_character(bool check_break, bool echo) {
  for (;;) {
    OpenFile* in = handle(0);
    int code = -1;
    if (in && in->device && *in->device == "CON") {
      if (console_read) code = console_read();
    } else if (in && !in->device) {
      char byte = 0;
      std::size_t done = 0;
      if (in->file->read(&byte, 1, done) == dos_ok && done == 1) code = static_cast<unsigned char>(byte);
    }
    if (code < 0) return -1;
    const char ch = static_cast<char>(code);
    if (check_break && ch == ctrl_c && break_pressed) {
      said_break();
      continue;  // the handler came back: DOS does the function again
    }
    if (echo && ch != 0) output(std::string_view(&ch, 1));  // an extended key's 0 is not shown
    return static_cast<unsigned char>(ch);
  }
}

// Function 0Ah: a line into the buffer (its size, then the count read,
// then the characters and CR). What the buffer held before,
// when its count fits, is the template F1 and F3 (and the right arrow)
// copy from; BS and the left arrow take a character back, Esc starts the
// line again. A full line takes nothing but CR and the keys that shorten it.
void DosFiles::buffered_input(std::uint8_t* buffer) {
  const std::size_t room = buffer[0];
  if (room == 0) return;
  const std::size_t template_size = buffer[1] < room ? buffer[1] : 0;
  const std::string model(reinterpret_cast<const char*>(buffer + 2), template_size);
  std::string line;
  std::vector<int> widths;  // the columns each character took on the screen
  std::size_t from_model = 0;
  const auto take = [&](char ch) {
    if (line.size() + 1 >= room) {
      output(std::string(1, static_cast<char>(bell)));
      return;
    }
    line += ch;
    const bool control = static_cast<unsigned char>(ch) < 0x20 && ch != tab;
    output(control ? std::string{'^', static_cast<char>(ch + '@')} : std::string(1, ch));
    widths.push_back(control ? 2 : 1);
    ++from_model;
  };
  const auto rub_out = [&] {
    if (line.empty()) return;
    for (int i = 0; i < widths.back(); ++i) output("\b \b");
    line.pop_back();
    widths.pop_back();
    if (from_model) --from_model;
  };
  for (;;) {
    const int ch = input_character(/*check_break=*/false, /*echo=*/false);
    if (ch == carriage_return || ch < 0) break;  // the end of a redirected input ends the line too
    if (ch == ctrl_c && break_pressed) {         // the break, and then the line from its start
      said_break();
      line.clear();
      widths.clear();
      from_model = 0;
      continue;
    }
    if (ch == 0) {  // an extended key: its scan code follows
      const int scan = input_character(/*check_break=*/false, /*echo=*/false);
      if ((scan == key_f1 || scan == key_right) && from_model < model.size()) take(model[from_model]);
      else if (scan == key_f3)
        while (from_model < model.size() && line.size() + 1 < room) take(model[from_model]);
      else if (scan == key_left) rub_out();
      continue;
    }
    if (ch == backspace) rub_out();
    else if (ch == escape) {
      output("\\\r\n");
      line.clear();
      widths.clear();
      from_model = 0;
    } else if (ch == line_feed) {
      output("\r\n");  // a new screen line, the same input line
    } else {
      take(static_cast<char>(ch));
    }
  }
  output("\r");
  buffer[1] = static_cast<std::uint8_t>(line.size());
  std::memcpy(buffer + 2, line.data(), line.size());
  buffer[2 + line.size()] = carriage_return;
}

void DosFiles::flush_input() {
  if (handle(0) && handle(0)->device && *handle(0)->device == "CON" && console_flush) console_flush();
}

}  // namespace kitpc
