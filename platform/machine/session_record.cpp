/*
 * Turns what the user did into lines of a text script, each a time followed by an event. Lines are
 * written in call order and never sorted, so calls must come in time order. Mouse positions and
 * switches are compared with the last values kept here, so repeats leave no line. Ending the
 * record writes the final stop and closes the file, so it comes last.
 */
#include "machine/session_record.h"

#include <cstdio>

namespace kitpc {

namespace {
// How long after a program's own end its record stops the run played again.
constexpr std::int64_t program_end_margin_us = 1000;
}  // namespace

SessionRecord::SessionRecord(const std::string& path, const std::string& program) {
  file_.open(path, "record");
  file_.printf("# kit %s, as it was run: play it again with --script\n", program.c_str());
}

// Times in milliseconds with three decimals, as the log has them: exact to the microsecond.
std::string SessionRecord::time_text(std::int64_t time_us) {
  // The remainder is padded to three digits: 1234005 µs becomes 1234.005.
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(time_us / 1000),
                static_cast<long long>(time_us % 1000));
  return text;
}

void SessionRecord::line(std::int64_t time_us, const std::string& event) {
  file_.printf("%s %s\n", time_text(time_us).c_str(), event.c_str());
}

void SessionRecord::key(std::int64_t time_us, Key key) {
  if (const std::optional<std::string> name = key_name(key)) {
    line(time_us, "key " + *name);
    return;
  }
  // A code that no key of a PC gives cannot be played again; it is noted.
  file_.printf("# at %s a key without a name: character %02x, scan code %02x\n", time_text(time_us).c_str(), key.ch,
               key.scan);
}

void SessionRecord::mouse_move(std::int64_t time_us, int x, int y) {
  // The kept position starts at -1, -1, so a first move to 0, 0 is still written.
  if (x == mouse_x_ && y == mouse_y_) return;
  mouse_x_ = x;
  mouse_y_ = y;
  line(time_us, "mouse " + std::to_string(x) + " " + std::to_string(y));
}

void SessionRecord::mouse_button(std::int64_t time_us, bool down) { line(time_us, down ? "button down" : "button up"); }

void SessionRecord::switches(std::int64_t time_us, std::uint8_t pressed) {
  for (int n = 0; n < 8; ++n) {
    const auto bit = static_cast<std::uint8_t>(1u << n);
    // XOR picks the switches that differ: from 0x01 to 0x06 it gives 0x07, written as sw 0 up, sw
    // 1 down, sw 2 down.
    if ((pressed ^ switches_) & bit) line(time_us, "sw " + std::to_string(n) + ((pressed & bit) ? " down" : " up"));
  }
  switches_ = pressed;
}

void SessionRecord::status(std::int64_t time_us, int byte) {
  char event[16];
  if (byte < 0) std::snprintf(event, sizeof event, "status auto");
  else std::snprintf(event, sizeof event, "status 0x%02X", byte & 0xFF);
  line(time_us, event);
}

void SessionRecord::disk(std::int64_t time_us, char letter, int disk) {
  line(time_us, disk > 0 ? std::string("swap ") + letter + " " + std::to_string(disk) : std::string("eject ") + letter);
}

bool SessionRecord::stop(std::int64_t time_us, bool program_ended) {
  if (!file_.is_open()) return true;
  if (program_ended) file_.printf("# the program ended at %s\n", time_text(time_us).c_str());
  // A program ending at 5000000 µs gets its stop at 5001.000; a run ended from outside gets it at
  // the time passed in.
  line(time_us + (program_ended ? program_end_margin_us : 0), "stop");
  return file_.close();
}

}  // namespace kitpc
