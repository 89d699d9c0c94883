#include "display/pixels/drives_panel.h"

#include "screen/font.h"

namespace kitpc {

namespace {
constexpr std::uint32_t strip = 0xFF102A1A, white = 0xFFFFFFFF, grey = 0xFFA0A0A0, dark = 0xFF303030,
                        yellow = 0xFFFFE040, light_on = 0xFFFF3030, light_off = 0xFF402020;
constexpr int swap_left = 196, swap_width = 52, eject_left = 252, eject_width = 60, button_height = 13;
constexpr std::size_t name_length = 12;

void small_button(Canvas& c, int x, int y, int w, std::string_view label) {
  c.fill_rect(x, y, w, button_height, dark);
  c.frame_rect(x, y, w, button_height, grey);
  c.text(x + (w - int(label.size()) * 8) / 2, y + 3, label, white, 0, vga_font_8x8());
}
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
    if (d.disk > 0) {
      std::string name = d.name.substr(0, name_length);
      for (char& ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '?';
      disk = std::to_string(d.disk) + "/" + std::to_string(d.disks) + " " + name;
    }
    c.text(x0 + 42, y + 3, disk, white, 0, vga_font_8x8());
    if (d.write_protected) c.text(x0 + 172, y + 3, "WP", yellow, 0, vga_font_8x8());
    small_button(c, x0 + swap_left, y, swap_width, "swap");
    small_button(c, x0 + eject_left, y, eject_width, "eject");
  }
}

std::optional<std::string> DrivesPanel::press(int x, int y, const std::vector<DriveView>& drives) {
  for (std::size_t i = 0; i < drives.size() && i < 2; ++i) {
    const int top_y = row_y(static_cast<int>(i));
    if (y < top_y || y >= top_y + button_height) continue;
    const std::string letter(1, drives[i].letter);
    if (x >= swap_left && x < swap_left + swap_width) return letter;
    if (x >= eject_left && x < eject_left + eject_width) return letter + " -";
  }
  return std::nullopt;
}

}  // namespace kitpc
