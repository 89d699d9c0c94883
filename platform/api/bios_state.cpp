/*
 * Serves single-byte reads and writes in the simulated PC's first megabyte and builds the BIOS
 * state they rest on. An address is cut to 20 bits, then tried against low memory, DOS's pool and
 * the text screen's window; reads go on to the ROM. Within low memory, bytes that mirror a device
 * are computed afresh on each read and come before the stored ones. The read and write paths share
 * the same two lookups, so both agree on who owns an address.
 */
#include "api/bios_state.h"

#include "api/the_machine.h"

namespace kitpc {

namespace {
constexpr std::uint32_t mono_video = 0xB0000, colour_video = 0xB8000, video_window = 0x8000, rom = 0xF0000;

// The BIOS data area's bytes that follow a device; nothing for the others.
std::optional<std::uint8_t> data_area_byte(std::uint32_t linear) {
  Machine& m = the_machine();
  const TextScreen& screen = m.screen();
  const BiosState& bios = the_bios();
  const std::uint16_t equipment = equipment_word(bios.start_mode, bios.floppies);
  const std::uint16_t crtc = screen.mode().monochrome ? 0x3B4 : 0x3D4;
  // Words are split low byte first, as the PC stores them: a CRTC port of 0x3D4 reads as 0xD4 at
  // 0x463 and 0x03 at 0x464.
  switch (linear) {
    case 0x410: return static_cast<std::uint8_t>(equipment);
    case 0x411: return static_cast<std::uint8_t>(equipment >> 8);
    case 0x449: return static_cast<std::uint8_t>(screen.mode().number);
    case 0x44A: return static_cast<std::uint8_t>(screen.columns());
    case 0x44B: return 0;
    case 0x450: return static_cast<std::uint8_t>(screen.cursor_x());
    case 0x451: return static_cast<std::uint8_t>(screen.cursor_y());
    case 0x460: return screen.cursor_end();
    case 0x461: return screen.cursor_start();
    case 0x463: return static_cast<std::uint8_t>(crtc);
    case 0x464: return static_cast<std::uint8_t>(crtc >> 8);
    case 0x484:  // rows less one: kept by the EGA's and VGA's BIOS only
      if (bios.adapter == VideoAdapter::ega || bios.adapter == VideoAdapter::vga) return TextScreen::rows - 1;
      // 0 rather than nothing, so the byte still counts as a device's and write_memory drops what
      // is written to it.
      return 0;
    default: return std::nullopt;
  }
}

// The offset into the text screen's memory of a video address, when the
// current mode's segment holds it.
std::optional<std::size_t> video_offset(std::uint32_t linear) {
  Machine& m = the_machine();
  if (m.graphics_mode()) return std::nullopt;
  const std::uint32_t base = m.screen().mode().monochrome ? mono_video : colour_video;
  // In a colour text mode 0xB80A0 gives offset 0xA0, while a monochrome address gives nothing, and
  // the other way round.
  if (linear < base || linear >= base + video_window) return std::nullopt;
  return linear - base;
}
}  // namespace

BiosState& the_bios() {
  // Built once and never deleted, so the reference stays valid until the process ends. The adapter
  // is set before start_mode, whose default depends on it.
  static BiosState* bios = [] {
    const Config& config = the_machine().config();
    auto* state = new BiosState(config.memory_kb.value_or(512));
    state->adapter = video_adapter_from_name(config.video).value_or(VideoAdapter::vga);
    state->maker = machine_maker_from_name(config.machine).value_or(MachineMaker::pc);
    state->start_mode = config.mode.value_or(adapter_start_mode(state->adapter));
    state->floppies = config.floppies.value_or(0);
    return state;
  }();
  return *bios;
}

std::uint8_t read_memory(std::uint32_t linear) {
  linear &= 0xFFFFF;
  BiosState& bios = the_bios();
  if (linear < bios.low_memory.size()) return data_area_byte(linear).value_or(bios.low_memory[linear]);
  if (bios.memory.holds(linear)) return *bios.memory.at(linear);
  if (const std::optional<std::size_t> offset = video_offset(linear)) return the_machine().screen().peek(*offset);
  if (linear >= rom) return rom_byte(bios.maker, static_cast<std::uint16_t>(linear - rom));
  return 0;
}

void write_memory(std::uint32_t linear, std::uint8_t byte) {
  linear &= 0xFFFFF;
  BiosState& bios = the_bios();
  if (linear < bios.low_memory.size()) {
    // A device's byte is not stored: the stored copy would never be read.
    if (!data_area_byte(linear)) bios.low_memory[linear] = byte;
  } else if (bios.memory.holds(linear)) {
    *bios.memory.at(linear) = byte;
  } else if (const std::optional<std::size_t> offset = video_offset(linear)) {
    the_machine().screen().poke(*offset, byte);
  }
}

}  // namespace kitpc
