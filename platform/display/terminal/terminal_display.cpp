#include "display/terminal/terminal_display.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "display/terminal/terminal_session.h"
#include "ports/board_watch.h"
#include "base/errors.h"

namespace kitpc {

namespace {

constexpr std::int64_t frame_interval_us = 1000000 / 60;
// How often a busy program's operations look at the keyboard.
constexpr std::int64_t input_interval_us = 1000;
// ppoll() may wake up to 0.1% of its timeout late: it waits for input only
// until this much before a deadline (twice that share, and a little more),
// and the rest is slept to the deadline itself.
constexpr std::int64_t exact_stretch_us = 500;
std::int64_t input_wait_margin_us(std::int64_t remaining_us) { return remaining_us / 500 + exact_stretch_us; }
// A frame is drawn in a wait only when, as long as the last one took and
// this much more, it ends before the deadline: writing to the terminal wakes
// the terminal's own process, which may take the processor for a while. A
// frame that does not fit is drawn after the wait, with the next operation.
constexpr std::int64_t draw_headroom_us = 1500;
// What the first frame, the whole screen, is reckoned to take until one is measured.
constexpr std::int64_t first_draw_cost_us = 1000;
// Ctrl-C this many times within the window ends the run, for a program that
// reads no keys at all and could otherwise only be killed from elsewhere.
constexpr int break_presses = 3;
constexpr std::int64_t break_window_us = 1000000;

// The kit key, F12, which no program of the kit reads (the keyboard BIOS of
// their day did not even give it), opens the kit's menu on the bottom row
// (the bottom two when one row of 80 cannot hold it): swap in the next disk
// or eject it for each floppy drive (1 and 2 for the first drive, 3 and 4
// for the second), the drive's letter then a number to insert that disk of
// its set, X ends the run, Esc or F12 closes it. While it is open the keys
// are the menu's.
constexpr Key kit_key{0x00, 0x86};
constexpr std::uint8_t menu_attribute = 0x70, menu_light_attribute = 0x74;
// Where the terminal has a row below the PC's screen, the drive strip there
// shows each floppy drive's disk and activity light, as the window's panel does.
constexpr std::uint8_t strip_attribute = 0x07, strip_light_attribute = 0x0C;
constexpr std::uint8_t light_on = 0xFE;  // a small square in code page 437
// How long the line that says where a picture went stays on the bottom row.
constexpr std::int64_t notice_us = 4000000;
// How often a busy program's operations look at the drives, and a wait with
// an activity light on looks whether it went out.
constexpr std::int64_t drive_look_interval_us = frame_interval_us;

// A name or label as the terminal shows it: printable, at most `length` long.
std::string printable(const std::string& text, std::size_t length) {
  std::string out = text.substr(0, length);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return out;
}

// The disk in a drive, as the menu and the strip name it: "1/3 disk1.img ro",
// "empty". The number in its set, the directory or image file name (long
// enough for an 8.3 name) and, where the row has room, the volume label
// after it: "1/3 disk1.img [DISK1]".
std::string disk_text(const DriveView& d, bool with_label = false) {
  if (d.disk == 0) return "empty";
  std::string text = std::to_string(d.disk) + "/" + std::to_string(d.disks) + " " + printable(d.name, 12);
  if (with_label && !d.label.empty()) text += " [" + printable(d.label, 11) + "]";
  return text + (d.write_protected ? " ro" : "");
}

std::string light(const DriveView& d) { return std::string(1, static_cast<char>(d.busy ? light_on : ' ')); }

void append(TextLine& to, const TextLine& more) {
  to.text += more.text;
  to.attributes += more.attributes;
}

// The menu's rows: one when it fits the screen's width, else a row for each
// drive with the rest on the last. While a drive's letter waits for the
// number of a disk, the menu asks for it instead.
std::vector<TextLine> menu_lines(const std::vector<DriveView>& drives, char choosing, int width) {
  constexpr std::string_view bar = "\xB3";
  const std::string head = " Kit " + std::string(bar),
                    tail = " X end run " + std::string(bar) + " Ctrl-F5 picture " + std::string(bar) + " Esc";
  if (choosing) {
    TextLine line;
    line.add(head, menu_attribute);
    for (const DriveView& d : drives)
      if (d.letter == choosing)
        line.add(std::string(" ") + d.letter + ": which disk? 1 to " + std::to_string(d.disks) + "   Esc back",
                 menu_attribute);
    return {line};
  }
  std::vector<TextLine> parts;
  char key = '1';
  for (const DriveView& d : drives) {
    TextLine part;
    part.add(std::string(" ") + d.letter + ": " + disk_text(d), menu_attribute);
    part.add(light(d), menu_light_attribute);
    part.add(std::string(1, key++) + " swap ", menu_attribute);
    part.add(std::string(1, key++) + " eject", menu_attribute);
    if (d.disks > 1)
      part.add(std::string("  ") + static_cast<char>(d.letter + 'a' - 'A') + " 1-" + std::to_string(d.disks) + " disk",
               menu_attribute);
    part.add(" " + std::string(bar), menu_attribute);
    parts.push_back(std::move(part));
  }
  if (drives.empty()) {
    TextLine none;
    none.add(" no floppy drives " + std::string(bar), menu_attribute);
    parts.push_back(std::move(none));
  }
  TextLine one;
  one.add(head, menu_attribute);
  for (const TextLine& part : parts) append(one, part);
  one.add(tail, menu_attribute);
  if (static_cast<int>(one.text.size()) <= width) return {one};
  std::vector<TextLine> rows;
  const std::string indent = std::string(head.size() - bar.size(), ' ') + std::string(bar);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    TextLine row;
    row.add(i == 0 ? head : indent, menu_attribute);
    append(row, parts[i]);
    rows.push_back(std::move(row));
  }
  // The rest goes after the last drive, or on a row of its own when the
  // disks' names leave no room for it there.
  if (static_cast<int>(rows.back().text.size() + tail.size()) <= width) {
    rows.back().add(tail, menu_attribute);
  } else {
    TextLine rest;
    rest.add(indent, menu_attribute);
    rest.add(tail, menu_attribute);
    rows.push_back(std::move(rest));
  }
  return rows;
}

// "A: 1/3 disk1.img [DISK1] ■  B: 1/3 work1  ", or nothing without floppy
// drives.
TextLine drive_strip(const std::vector<DriveView>& drives) {
  TextLine line;
  for (const DriveView& d : drives) {
    line.add(std::string(1, d.letter) + ": " + disk_text(d, true) + " ", strip_attribute);
    line.add(light(d), strip_light_attribute);
    line.add("  ", strip_attribute);
  }
  return line;
}

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(RealClock& clock, BoardStore* board_store)
      : session_(TerminalSession::Screen::main),
        clock_(clock),
        board_store_(board_store),
        board_watch_(board_store ? std::make_unique<BoardWatch>(*board_store) : nullptr) {}

  bool rest_ends_on_board_change() const override { return board_watch_ != nullptr; }

  void pump() override {
    const std::int64_t now = clock_.now_us();
    if (now >= next_input_us_) take_input(now);
    if (now >= next_drive_look_us_) look_at_drives(now);
    drives_looked_at_ = false;  // the operation after this may work on a drive
    if (now >= next_frame_us_ && changed()) draw();
  }

  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    wait_for(deadline_us, wake_on_input);
    // What a program does for a moment after input or a rest (a polling
    // program's next few looks) is not drawn: it rests again with the
    // picture it leaves, which the rest draws.
    if (wake_on_input) next_frame_us_ = std::max(next_frame_us_, clock_.now_us() + input_interval_us);
  }

  void close() override {
    menu_open_ = false;
    if (!session_.active()) return;
    draw();
    session_.restore();
  }

  void emergency_restore() noexcept override { session_.emergency_restore(); }
  // The last screen drawn and left in place, the line on standard error under it.
  void end_by_signal(const char*) noexcept override {
    try {
      close();
    } catch (...) {
      session_.emergency_restore();
    }
  }
  bool shows_graphics() const override { return false; }

 private:
  void wait_for(std::int64_t deadline_us, bool wake_on_input) {
    const std::uint64_t keys_before = keys_taken_;
    // A wait that input ends ends too when another process changes the board.
    BoardWatch* const watch = wake_on_input ? board_watch_.get() : nullptr;
    if (watch) watch->arm(board_store_->generation());
    // The keyboard is read first, unless it was just now, then only when
    // the terminal has something or a held Esc is due to settle.
    bool look = clock_.now_us() >= next_input_us_;
    for (;;) {
      std::int64_t now = clock_.now_us();
      if (look) take_input(now);
      if (wake_on_input && keys_taken_ != keys_before) return;
      if (now >= next_drive_look_us_) look_at_drives(now);
      bool dirty = changed();
      if (dirty && now >= next_frame_us_ && fits_before(now, deadline_us)) {
        draw();
        dirty = false;
        now = clock_.now_us();  // drawing took time
      }
      if (now >= deadline_us) {
        // The terminal said it had nothing: the program's next looks need not read it.
        if (!look) next_input_us_ = now + input_interval_us;
        return;
      }
      std::int64_t wake = deadline_us;
      if (dirty && next_frame_us_ > now && fits_before(next_frame_us_, deadline_us)) wake = next_frame_us_;
      // A light lit by the operations before the wait, or one that goes out
      // in it (nothing else changes a drive meanwhile), shows while it lasts.
      if (drives_shown() && (!drives_looked_at_ || light_on()) && fits_before(next_drive_look_us_, deadline_us))
        wake = std::min(wake, next_drive_look_us_);
      wake = std::min(wake, session_.key_deadline_us());
      if (notice_shown()) wake = std::min(wake, notice_until_us_);
      if (wake < deadline_us || wake_on_input) {
        // A wait that input may end (a polling program's rest, getch) needs
        // no exact end: it sleeps once.
        bool board_changed = false;
        look = session_.wait_for_input(wake - now, watch ? watch->fd() : -1, &board_changed);
        if (board_changed) return;
      } else if (const std::int64_t margin = input_wait_margin_us(deadline_us - now); deadline_us - now > margin) {
        look = session_.wait_for_input(deadline_us - now - margin);
      } else {
        clock_.sleep_until(deadline_us);
        look = true;
      }
      look = look || session_.key_deadline_us() <= clock_.now_us();
    }
  }

  // A frame started at `start` would be drawn by `deadline`.
  bool fits_before(std::int64_t start, std::int64_t deadline) const {
    return start + draw_cost_us_ + draw_headroom_us <= deadline;
  }

  // The drives as the machine has them now; their pictures change when these do.
  void look_at_drives(std::int64_t now) {
    next_drive_look_us_ = now + drive_look_interval_us;
    drives_looked_at_ = true;
    std::vector<DriveView> drives = frame().floppy_drives();
    if (drives == drives_) return;
    drives_ = std::move(drives);
    ++drives_generation_;
  }

  // The terminal shows the drives: on the row below the screen, or in the menu.
  bool drives_shown() const { return !drives_.empty() && (menu_open_ || session_.room_below()); }
  bool light_on() const {
    return std::any_of(drives_.begin(), drives_.end(), [](const DriveView& d) { return d.busy; });
  }

  bool changed() {
    const TextScreen& screen = frame().text();
    // A program that writes the same text again moves the generation on
    // without changing what the terminal shows: nothing to draw then.
    if (screen.generation() != drawn_generation_ && screen.memory() == drawn_memory_ &&
        screen.columns() == drawn_columns_ && screen.cursor_x() == drawn_cursor_x_ &&
        screen.cursor_y() == drawn_cursor_y_)
      drawn_generation_ = screen.generation();
    return screen.generation() != drawn_generation_ || screen.cursor_start() != drawn_cursor_start_ ||
           screen.cursor_end() != drawn_cursor_end_ || menu_open_ != drawn_menu_open_ ||
           drives_generation_ != drawn_drives_generation_ || notice_shown() != drawn_notice_ || session_.picture_lost();
  }

  bool notice_shown() const { return !notice_.empty() && clock_.now_us() < notice_until_us_; }

  // A copy of the screen with `lines` over its bottom rows.
  static TextScreen with_bottom_lines(const TextScreen& screen, const std::vector<TextLine>& lines) {
    TextScreen shown = screen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int row = TextScreen::rows - static_cast<int>(lines.size() - i);
      for (int x = 0; x < shown.columns(); ++x) {
        const bool text = static_cast<std::size_t>(x) < lines[i].text.size();
        shown.put(x, row, text ? static_cast<std::uint8_t>(lines[i].text[std::size_t(x)]) : ' ',
                  text ? static_cast<std::uint8_t>(lines[i].attributes[std::size_t(x)]) : menu_attribute);
      }
    }
    return shown;
  }

  void draw() {
    const std::int64_t start = clock_.now_us();
    const TextScreen& screen = frame().text();
    drawn_menu_open_ = menu_open_;
    drawn_drives_generation_ = drives_generation_;
    const TextLine strip = drive_strip(drives_);
    drawn_notice_ = notice_shown();
    // The menu, or else the line about a picture, lies over the bottom row.
    if (menu_open_) {
      session_.show(with_bottom_lines(screen, menu_lines(drives_, choosing_, screen.columns())), strip);
    } else if (drawn_notice_) {
      TextLine notice;
      notice.add(" " + notice_, menu_attribute);
      session_.show(with_bottom_lines(screen, {notice}), strip);
    } else {
      session_.show(screen, strip);
    }
    drawn_generation_ = screen.generation();
    drawn_memory_ = screen.memory();
    drawn_columns_ = screen.columns();
    drawn_cursor_x_ = screen.cursor_x();
    drawn_cursor_y_ = screen.cursor_y();
    drawn_cursor_start_ = screen.cursor_start();
    drawn_cursor_end_ = screen.cursor_end();
    const std::int64_t end = clock_.now_us();
    // The estimate follows a slower frame at once and a faster one slowly.
    draw_cost_us_ = std::max(end - start, draw_cost_us_ - draw_cost_us_ / 8);
    next_frame_us_ = end + frame_interval_us;
  }

  void take_input(std::int64_t now) {
    next_input_us_ = now + input_interval_us;
    for (const Key& key : session_.read_keys(now)) {
      if (key == picture_key) {
        take_picture(now);
      } else if (menu_open_) {
        menu_key(key);
        next_drive_look_us_ = now;  // a disk swapped shows at once
      } else if (key == kit_key) {
        menu_open_ = true;
        choosing_ = 0;
      } else {
        input().key(key);
        ++keys_taken_;
        if (key == Key{0x03, 0x2E}) count_break(now);
      }
    }
  }

  // The line says where the picture went, in the characters the terminal
  // shows; too long for the row, it loses the middle of the path, keeping
  // the file's name at its end.
  void take_picture(std::int64_t now) {
    notice_.clear();
    for (const char c : input().take_picture())
      notice_ += static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E ? '?' : c;
    const std::size_t room = static_cast<std::size_t>(frame().text().columns()) - 2, head = 20;
    if (notice_.size() > room)
      notice_ = notice_.substr(0, head) + "..." + notice_.substr(notice_.size() - (room - head - 3));
    notice_until_us_ = now + notice_us;
  }

  void menu_key(const Key& key) {
    const std::vector<DriveView> drives = frame().floppy_drives();
    if (choosing_) {
      // The number of a disk of the drive's set, or back to the menu.
      const char letter = choosing_;
      choosing_ = 0;
      ++drives_generation_;
      if (key.ch >= '1' && key.ch <= '9') input().disk_swap(std::string(1, letter) + " " + static_cast<char>(key.ch));
      return;
    }
    if (key == kit_key || key.ch == 0x1B) {
      menu_open_ = false;
      return;
    }
    if (key.ch == 'x' || key.ch == 'X') input().interrupt();
    for (const DriveView& d : drives)
      if (d.disks > 1 && (key.ch == d.letter || key.ch == d.letter + 'a' - 'A')) {
        choosing_ = d.letter;
        ++drives_generation_;  // the menu asks for the number
        return;
      }
    const int action = key.ch - '1';
    if (action < 0 || action / 2 >= static_cast<int>(drives.size())) return;
    const char letter = drives[static_cast<std::size_t>(action / 2)].letter;
    input().disk_swap(action % 2 == 0 ? std::string(1, letter) : std::string(1, letter) + " -");
  }

  void count_break(std::int64_t now) {
    std::rotate(break_times_.begin(), break_times_.begin() + 1, break_times_.end());
    break_times_.back() = now;
    if (break_times_.front() >= 0 && now - break_times_.front() <= break_window_us) input().interrupt();
  }

  TerminalSession session_;
  RealClock& clock_;
  BoardStore* board_store_;
  std::unique_ptr<BoardWatch> board_watch_;
  std::uint64_t drawn_generation_ = ~std::uint64_t{0};
  std::array<std::uint8_t, TextScreen::memory_size> drawn_memory_{};
  int drawn_columns_ = 0, drawn_cursor_x_ = -1, drawn_cursor_y_ = -1;
  std::uint8_t drawn_cursor_start_ = 0xFF, drawn_cursor_end_ = 0xFF;
  std::int64_t next_frame_us_ = 0, next_input_us_ = 0, draw_cost_us_ = first_draw_cost_us;
  std::uint64_t keys_taken_ = 0;
  bool menu_open_ = false, drawn_menu_open_ = false;
  std::string notice_;  // where the last picture went
  std::int64_t notice_until_us_ = 0;
  bool drawn_notice_ = false;
  char choosing_ = 0;              // the drive whose disk number the menu waits for
  std::vector<DriveView> drives_;  // as last looked at
  std::uint64_t drives_generation_ = 0, drawn_drives_generation_ = 0;
  std::int64_t next_drive_look_us_ = 0;
  bool drives_looked_at_ = false;  // since the program's last operation
  std::array<std::int64_t, break_presses> break_times_ = {-1, -1, -1};
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(Clock& clock, BoardStore* board_store) {
  auto* real = dynamic_cast<RealClock*>(&clock);
  if (!real) throw UsageError("the terminal display runs on the real clock");
  return std::make_unique<TerminalDisplay>(*real, board_store);
}

}  // namespace kitpc
