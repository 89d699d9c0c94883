// Blank formatted floppy images, as DOS's FORMAT leaves a diskette: a boot
// sector with the BPB of the size, two empty FATs, an empty root directory
// (with the volume label, if one is given).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kitpc {

// The floppy sizes, in KB: 160, 180, 320, 360, 720, 1200, 1440, 2880.
const std::vector<int>& floppy_sizes();
// "1440", "1440K", "1.44M" and the like as one of the floppy sizes.
std::optional<int> parse_floppy_size(std::string_view text);
// A volume label in the form DOS keeps: upper case, at most 11 of the
// characters a file name may have (blanks too); nothing when `text` is none.
std::optional<std::string> volume_label(std::string_view text);

// The image of a blank FAT12 floppy of `kb` (one of floppy_sizes()).
std::vector<std::uint8_t> blank_floppy(int kb, const std::string& label, std::uint32_t serial);

}  // namespace kitpc
