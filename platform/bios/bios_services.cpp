/*
 * Carries out the video, keyboard and mouse calls on the BiosMachine passed in, keeping no state
 * here. A mode change is checked against the adapter before the screen is touched; the other calls
 * gather device state into small structs.
 */
#include "bios/bios_services.h"

#include <array>

namespace kitpc {

void set_video_mode(BiosMachine& m, std::uint8_t al) {
  const VideoAdapter adapter = m.bios().adapter;
  // On the CGA and MDA bit 7 stays in the number, so 0x83 is mode 131 there and is ignored; on the
  // VGA it is mode 3 with the memory kept.
  const bool keep_memory = (al & 0x80) && (adapter == VideoAdapter::ega || adapter == VideoAdapter::vga);
  const int mode = keep_memory ? al & 0x7F : al;
  if (!adapter_has_text_mode(adapter, mode)) return;
  if (m.graphics_mode()) {
    m.leave_graphics();  // back in the start mode, cleared and logged
    if (m.screen().mode().number == mode) return;
  }
  // A copy, taken before set_mode clears the screen's memory.
  const std::array<std::uint8_t, TextScreen::memory_size> kept = m.screen().memory();
  m.screen().set_mode(mode);
  if (keep_memory) m.screen().write_memory(0, kept);
  m.text_mode_set(mode);
}

CursorState cursor_state(BiosMachine& m) {
  const TextScreen& screen = m.screen();
  return {static_cast<std::uint8_t>(screen.cursor_y()), static_cast<std::uint8_t>(screen.cursor_x()),
          screen.cursor_start(), screen.cursor_end()};
}

VideoState video_state(BiosMachine& m) {
  if (m.graphics_mode()) return {0x12, 80};
  return {static_cast<std::uint8_t>(m.screen().mode().number), static_cast<std::uint8_t>(m.screen().columns())};
}

std::uint16_t equipment_list(BiosMachine& m) { return equipment_word(m.bios().start_mode, m.bios().floppies); }

WaitingKey look_for_key(BiosMachine& m) {
  if (!m.key_waiting()) return {};
  return {true, m.keyboard().peek_key()};
}

MouseState mouse_state(BiosMachine& m) {
  Mouse& mouse = m.mouse();
  m.mouse_looked_at(static_cast<int>(mouse.signature()));
  return {mouse.left_down(), mouse.x(), mouse.y()};
}

MousePresses mouse_presses(BiosMachine& m, int button) {
  Mouse& mouse = m.mouse();
  m.mouse_looked_at(static_cast<int>(mouse.signature()));
  // Asking about another button does not call take_presses, so the left button's presses are not
  // taken by it.
  const Mouse::Presses presses = button == 0 ? mouse.take_presses() : Mouse::Presses{0, 0, 0};
  return {mouse.left_down(), presses};
}

}  // namespace kitpc
