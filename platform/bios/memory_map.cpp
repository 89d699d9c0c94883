/*
 * Routes each byte access in the first megabyte to whatever answers for that address. Reads and
 * writes try the same order: low memory, DOS's pool, then the video window of the current mode;
 * reads go on to the ROM. Device bytes in the data area are computed afresh on each access, so
 * they cannot fall out of step with the screen or the profile.
 */
#include "bios/memory_map.h"

#include <optional>

namespace kitpc {

namespace {
constexpr std::uint32_t mono_video = 0xB0000, colour_video = 0xB8000, video_window = 0x8000, rom = 0xF0000;

// The BIOS data area's bytes that follow a device; nothing for the others.
std::optional<std::uint8_t> data_area_byte(BiosMachine& m, std::uint32_t linear) {
  const TextScreen& screen = m.screen();
  const BiosState& bios = m.bios();
  const std::uint16_t equipment = equipment_word(bios.start_mode, bios.floppies);
  const std::uint16_t crtc = screen.mode().monochrome ? 0x3B4 : 0x3D4;
  switch (linear) {
    // Words are stored low byte first: equipment 0x4061 reads as 61 here and 40 at 0x411.
    case 0x410: return static_cast<std::uint8_t>(equipment);
    case 0x411: return static_cast<std::uint8_t>(equipment >> 8);
    case 0x449: return static_cast<std::uint8_t>(screen.mode().number);
    case 0x44A: return static_cast<std::uint8_t>(screen.columns());
    // High byte of the column count; answering 0 instead of nothing also makes writes to it be
    // dropped.
    case 0x44B: return 0;
    case 0x450: return static_cast<std::uint8_t>(screen.cursor_x());
    case 0x451: return static_cast<std::uint8_t>(screen.cursor_y());
    case 0x460: return screen.cursor_end();
    case 0x461: return screen.cursor_start();
    case 0x463: return static_cast<std::uint8_t>(crtc);
    case 0x464: return static_cast<std::uint8_t>(crtc >> 8);
    case 0x484:  // rows less one: kept by the EGA's and VGA's BIOS only
      if (bios.adapter == VideoAdapter::ega || bios.adapter == VideoAdapter::vga) return TextScreen::rows - 1;
      return 0;
    default: return std::nullopt;
  }
}

// The offset into the text screen's memory of a video address, when the
// current mode's segment holds it.
std::optional<std::size_t> video_offset(BiosMachine& m, std::uint32_t linear) {
  // With graphics on, text video addresses belong to nothing: reads give 0 and writes are lost.
  if (m.graphics_mode()) return std::nullopt;
  const std::uint32_t base = m.screen().mode().monochrome ? mono_video : colour_video;
  if (linear < base || linear >= base + video_window) return std::nullopt;
  // In a colour mode 0xB80A0 gives offset 0xA0.
  return linear - base;
}
}  // namespace

std::uint8_t read_memory(BiosMachine& m, std::uint32_t linear) {
  linear &= 0xFFFFF;
  BiosState& bios = m.bios();
  DosMemory& memory = m.dos_memory();
  // The stored byte shows only where no device answers.
  if (linear < bios.low_memory.size()) return data_area_byte(m, linear).value_or(bios.low_memory[linear]);
  if (memory.holds(linear)) return *memory.at(linear);
  if (const std::optional<std::size_t> offset = video_offset(m, linear)) return m.screen().peek(*offset);
  if (linear >= rom) return rom_byte(bios.maker, static_cast<std::uint16_t>(linear - rom));
  return 0;
}

void write_memory(BiosMachine& m, std::uint32_t linear, std::uint8_t byte) {
  linear &= 0xFFFFF;
  BiosState& bios = m.bios();
  DosMemory& memory = m.dos_memory();
  if (linear < bios.low_memory.size()) {
    // The lookup serves here as a test of ownership: a byte that a device answers for ignores the
    // write, so a program cannot move the cursor by poking 0x450.
    if (!data_area_byte(m, linear)) bios.low_memory[linear] = byte;
  } else if (memory.holds(linear)) {
    *memory.at(linear) = byte;
  } else if (const std::optional<std::size_t> offset = video_offset(m, linear)) {
    m.screen().poke(*offset, byte);
  }
}

}  // namespace kitpc
