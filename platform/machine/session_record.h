// What the user did in a run, written as it happens as a script that plays
// the run again: keys, the mouse, the board's switches, disks swapped and
// taken out, each at its time on the machine's clock, and `stop` where the
// run ended.
#pragma once

#include <cstdint>
#include <string>

#include "base/output_file.h"
#include "keyboard/keyboard.h"

namespace kitpc {

class SessionRecord {
 public:
  // Creates or truncates `path`, headed by a comment naming the program;
  // throws EnvironmentError.
  SessionRecord(const std::string& path, const std::string& program);

  void key(std::int64_t time_us, Key key);
  void mouse_move(std::int64_t time_us, int x, int y);
  void mouse_button(std::int64_t time_us, bool down);
  // The switches pressed or latched, bit N for SWN, as the program could
  // see them now: each one that changed since the last call.
  void switches(std::int64_t time_us, std::uint8_t pressed);
  // A fixed status byte, or -1 for the switches again.
  void status(std::int64_t time_us, int byte);
  // Disk `disk` (from 1) of drive `letter`'s set inserted, or 0: taken out.
  void disk(std::int64_t time_us, char letter, int disk);
  // The end of the run: `stop`, and the file written out; false, with one
  // line said, when it could not be written. When the program itself
  // ended the run, the stop comes a little after, so that played again the
  // program ends itself as it did, not cut short by the stop.
  bool stop(std::int64_t time_us, bool program_ended);
  void flush_if_due() { file_.flush_if_due(); }
  void flush() { file_.flush(); }

 private:
  static std::string time_text(std::int64_t time_us);
  void line(std::int64_t time_us, const std::string& event);

  OutputFile file_;
  std::uint8_t switches_ = 0;
  int mouse_x_ = -1, mouse_y_ = -1;
};

}  // namespace kitpc
