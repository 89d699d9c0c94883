/*
 * Turns a machine profile into the fixed answers its BIOS gives. The name parsers yield the
 * adapter and the maker, and the other functions compute their results from their arguments alone,
 * with no shared state and no order of calls. An empty optional means an unknown name or a BIOS
 * function that the adapter lacks.
 */
#include "bios/bios.h"

#include <string_view>

namespace kitpc {

std::optional<VideoAdapter> video_adapter_from_name(std::string_view name) {
  if (name.empty() || name == "vga") return VideoAdapter::vga;
  if (name == "ega") return VideoAdapter::ega;
  if (name == "cga") return VideoAdapter::cga;
  if (name == "mda") return VideoAdapter::mda;
  return std::nullopt;
}

std::optional<MachineMaker> machine_maker_from_name(std::string_view name) {
  if (name.empty() || name == "pc") return MachineMaker::pc;
  if (name == "compaq") return MachineMaker::compaq;
  return std::nullopt;
}

bool adapter_has_text_mode(VideoAdapter adapter, int mode) {
  switch (adapter) {
    case VideoAdapter::mda: return mode == 7;
    case VideoAdapter::cga:
    case VideoAdapter::ega: return mode >= 0 && mode <= 3;
    case VideoAdapter::vga: return (mode >= 0 && mode <= 3) || mode == 7;
  }
  return false;
}

int adapter_start_mode(VideoAdapter adapter) { return adapter == VideoAdapter::mda ? 7 : 3; }

std::optional<std::uint8_t> display_combination_code(VideoAdapter adapter) {
  if (adapter == VideoAdapter::vga) return 0x08;
  return std::nullopt;
}

std::optional<EgaInformation> ega_information(VideoAdapter adapter) {
  switch (adapter) {
    case VideoAdapter::ega: return EgaInformation{0, 3, 0, 0x09};  // 256 KB, enhanced colour display
    case VideoAdapter::vga: return EgaInformation{0, 3, 0, 0x09};
    case VideoAdapter::cga:
    case VideoAdapter::mda: break;
  }
  return std::nullopt;
}

// Start mode 3 with two floppies gives 0x4000 | 0x20 | 0x01 | 0x40 = 0x4061.
std::uint16_t equipment_word(int start_mode, int floppies) {
  std::uint16_t word = 1u << 14;
  word |= start_mode == 7 ? 0x30 : start_mode <= 1 ? 0x10 : 0x20;
  // The count less one has two bits, so five drives would read as one.
  if (floppies > 0) word |= static_cast<std::uint16_t>(0x01 | (((floppies - 1) & 3) << 6));
  return word;
}

std::uint8_t rom_byte(MachineMaker maker, std::uint16_t offset) {
  constexpr std::string_view compaq = "COMPAQ";
  // The six letters fill FFEA to FFEF, so they never cover the model byte at FFFE.
  if (maker == MachineMaker::compaq && offset >= 0xFFEA && offset < 0xFFEA + compaq.size())
    return static_cast<std::uint8_t>(compaq[offset - 0xFFEA]);
  if (offset == 0xFFFE) return 0xFC;
  return 0;
}

}  // namespace kitpc
