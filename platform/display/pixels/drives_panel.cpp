/*
 * Shows up to two floppy drives, as a two-row strip or over a whole panel, and turns a press at a
 * pixel into the text of a disk change. Nothing is kept between calls: the caller passes the drive
 * list each time, and rows go by position in it, so a press needs the list that was drawn. Drawing
 * adds x0 to its positions, while a press takes panel pixels without it. Both sides share the same
 * constants and position functions, which keeps the buttons and their hit areas together.
 */
#include "display/pixels/drives_panel.h"

#include "screen/font.h"

namespace kitpc {

namespace {
constexpr std::uint32_t strip = 0xFF102A1A, white = 0xFFFFFFFF, grey = 0xFFA0A0A0, dark = 0xFF303030,
                        yellow = 0xFFFFE040, light_on = 0xFFFF3030, light_off = 0xFF402020;
// The header's swap_x() and eject_x() repeat these numbers as centres (196 + 26, 252 + 30), so a
// change here must be made there too.
constexpr int swap_left = 196, swap_width = 52, eject_left = 252, eject_width = 60, button_height = 13;
// With one-digit disk numbers, "2/3 " and 12 characters take 16 * 8 = 128 pixels from x 42 and end
// at 170, just short of the "WP" at 172.
constexpr std::size_t name_length = 12;

void small_button(Canvas& c, int x, int y, int w, std::string_view label, std::uint32_t fill = dark) {
  c.fill_rect(x, y, w, button_height, fill);
  c.frame_rect(x, y, w, button_height, grey);
  // Centred at 8 pixels a character: "swap" in 52 pixels starts (52 - 32) / 2 = 10 pixels in.
  c.text(x + (w - int(label.size()) * 8) / 2, y + 3, label, white, 0, vga_font_8x8());
}

// A name as the panel shows it: printable, at most `length` characters.
std::string shown_name(const std::string& name, std::size_t length) {
  std::string out = name.substr(0, length);
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '?';
  return out;
}

constexpr std::uint32_t inserted_fill = 0xFF2A5A2A;
}  // namespace

void DrivesPanel::draw(Canvas& c, int x0, const std::vector<DriveView>& drives) {
  if (drives.empty()) return;
  c.fill_rect(x0 + 2, top - 2, 318, c.height - top + 2, strip);
  for (std::size_t i = 0; i < drives.size() && i < 2; ++i) {
    const DriveView& d = drives[i];
    const int y = row_y(static_cast<int>(i));
    c.text(x0 + 8, y + 3, std::string(1, d.letter) + ":", white, 0, vga_font_8x8());
    c.disc(x0 + 32, y + 6, 4, d.busy ? light_on : light_off);
    std::string disk = "empty";
    // Disks count from 1; 0 means that the drive is empty.
    if (d.disk > 0)
      disk = std::to_string(d.disk) + "/" + std::to_string(d.disks) + " " + shown_name(d.name, name_length);
    c.text(x0 + 42, y + 3, disk, white, 0, vga_font_8x8());
    if (d.write_protected) c.text(x0 + 172, y + 3, "WP", yellow, 0, vga_font_8x8());
    small_button(c, x0 + swap_left, y, swap_width, "swap");
    small_button(c, x0 + eject_left, y, eject_width, "eject");
  }
}

std::optional<std::string> DrivesPanel::press(int x, int y, const std::vector<DriveView>& drives) {
  for (std::size_t i = 0; i < drives.size() && i < 2; ++i) {
    const int top_y = row_y(static_cast<int>(i));
    // Rows are 15 apart but buttons 13 high, so y 450 to 462 is the first row, 465 to 477 the
    // second, and 463 and 464 hit nothing.
    if (y < top_y || y >= top_y + button_height) continue;
    const std::string letter(1, drives[i].letter);
    if (x >= swap_left && x < swap_left + swap_width) return letter;
    if (x >= eject_left && x < eject_left + eject_width) return letter + " -";
  }
  return std::nullopt;
}

void DrivesPanel::draw_large(Canvas& c, int x0, const std::vector<DriveView>& drives) {
  c.fill_rect(x0, 0, 320, c.height, strip);
  c.text(x0 + 8, 6, "Floppy drives", white, 0, vga_font_8x16());
  if (drives.empty()) c.text(x0 + 8, 40, "This run has no floppy drives.", grey, 0, vga_font_8x8());
  for (std::size_t i = 0; i < drives.size() && i < 2; ++i) {
    const DriveView& d = drives[i];
    const int row = static_cast<int>(i), y = drive_top(row);
    // Eight listed disks put the first drive's last buttons at 28 + 60 + 8 * 18 = 232 to 244, just
    // inside this frame's bottom line at 245.
    c.frame_rect(x0 + 2, y - 4, 316, 222, grey);
    c.text(x0 + 8, y, std::string(1, d.letter) + ":", white, 0, vga_font_8x16());
    c.disc(x0 + 38, y + 8, 6, d.busy ? light_on : light_off);
    c.text(x0 + 52, y + 4,
           d.disk > 0
               ? "disk " + std::to_string(d.disk) + " of " + std::to_string(d.disks) + ": " + shown_name(d.name, 18)
               : "no disk in it",
           white, 0, vga_font_8x8());
    if (d.disk > 0)
      c.text(x0 + 52, y + 18, d.label.empty() ? "no label" : "label " + shown_name(d.label, 11), grey, 0,
             vga_font_8x8());
    if (d.write_protected) c.text(x0 + 52, y + 32, "write-protected", yellow, 0, vga_font_8x8());
    for (int n = 0; n < d.disks && n < listed; ++n) {
      // The set may hold fewer names than there are disks; such a disk gets a button with its
      // number alone.
      const std::string name = static_cast<std::size_t>(n) < d.set.size() ? d.set[static_cast<std::size_t>(n)] : "";
      small_button(c, x0 + disk_button_x, disk_button_y(row, n), disk_button_width,
                   std::to_string(n + 1) + "  " + shown_name(name, 30), n + 1 == d.disk ? inserted_fill : dark);
    }
    // These buttons follow the last listed disk, so they move with the set's size, and
    // press_large() must work out the same place.
    const int next_y = next_button_y(row, d.disks);
    small_button(c, x0 + disk_button_x, next_y, next_button_width, "next disk");
    small_button(c, x0 + disk_button_x + next_button_width + 8, next_y, next_button_width, "eject");
  }
}

std::optional<std::string> DrivesPanel::press_large(int x, int y, const std::vector<DriveView>& drives) {
  for (std::size_t i = 0; i < drives.size() && i < 2; ++i) {
    const DriveView& d = drives[i];
    const int row = static_cast<int>(i);
    const std::string letter(1, d.letter);
    const auto on_row = [&](int top) { return y >= top && y < top + button_height; };
    if (x >= disk_button_x && x < disk_button_x + disk_button_width)
      for (int n = 0; n < d.disks && n < listed; ++n)
        if (on_row(disk_button_y(row, n))) return letter + " " + std::to_string(n + 1);
    // Not on this drive's last row of buttons: the next drive may still match.
    if (!on_row(next_button_y(row, d.disks))) continue;
    if (x >= disk_button_x && x < disk_button_x + next_button_width) return letter;
    const int eject_at = disk_button_x + next_button_width + 8;
    if (x >= eject_at && x < eject_at + next_button_width) return letter + " -";
  }
  return std::nullopt;
}

}  // namespace kitpc
