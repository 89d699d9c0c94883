// The PC's BIOS as the machine profile makes it: which video adapter and
// which maker's ROM the machine has, how many floppy drives, and the answers
// the BIOS gives for them (interrupts 0x10 and 0x11, the ROM identification
// bytes, the data area's bytes at segment 0040h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kitpc {

enum class VideoAdapter { vga, ega, cga, mda };
// "vga", "ega", "cga", "mda"; nothing for another name. No name: VGA.
std::optional<VideoAdapter> video_adapter_from_name(std::string_view name);

enum class MachineMaker { pc, compaq };
// "pc", "compaq"; nothing for another name. No name: an IBM-compatible PC.
std::optional<MachineMaker> machine_maker_from_name(std::string_view name);

// The text modes the adapter shows: MDA 7 alone; CGA and EGA (on its colour
// monitor) 0 to 3; VGA 0 to 3 and 7.
bool adapter_has_text_mode(VideoAdapter adapter, int mode);
// The mode the adapter starts in: 7 on the MDA, 3 on the others.
int adapter_start_mode(VideoAdapter adapter);

// Interrupt 0x10 function 1Ah, AL 00h (read the display combination): only
// the VGA's BIOS has it and answers with its display code, 08h (VGA on a
// colour monitor); the EGA's, CGA's and MDA's BIOS lack the function, which
// leaves AL as it was.
std::optional<std::uint8_t> display_combination_code(VideoAdapter adapter);

// Interrupt 0x10 function 12h, BL 10h (EGA information): BH 0 for a colour
// monitor, BL the video memory (3: 256 KB), CH the feature bits, CL the
// adapter's switches. Only EGA and VGA have it; the CGA's and MDA's BIOS
// leave BL at 10h, which is how a program tells them apart.
struct EgaInformation {
  std::uint8_t monitor, memory, features, switches;
};
std::optional<EgaInformation> ega_information(VideoAdapter adapter);

// Interrupt 0x11: bit 0 floppy drives present and bits 6-7 their number less
// one, bits 4-5 the video mode at power-on (01: 40-column colour, 10:
// 80-column colour, 11: monochrome), bits 9-11 the serial ports (none), bits
// 14-15 the parallel ports (one).
std::uint16_t equipment_word(int start_mode, int floppies);

// The ROM's identification bytes, F000:FFEA to F000:FFFF: a COMPAQ's ROM
// reads "COMPAQ" at FFEA; both makers' are AT-class machines, model byte
// FCh at FFFE.
std::uint8_t rom_byte(MachineMaker maker, std::uint16_t offset);

}  // namespace kitpc
