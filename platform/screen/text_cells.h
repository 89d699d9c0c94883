// The text screen's cells as a monitor shows them, in the PC's 8x16 font:
// what the window draws and what a text screen's picture (--screen x.png)
// holds.
#pragma once

#include <cstdint>
#include <span>

#include "screen/text_screen.h"

namespace kitpc {

constexpr int cell_pixel_height = 16;
// Pixels across one cell: 8, or 16 in a 40-column mode, whose cells fill the
// same width as the 80 of the others.
int cell_pixel_width(const TextScreen& screen);
// The colour numbers (0 to 15) of the pixels of cell (x, y), row by row,
// cell_pixel_width() to a row: a blinking character only while `blink_on`,
// an underlined one with its last scan line lit.
void cell_pixels(const TextScreen& screen, int x, int y, bool blink_on, std::span<std::uint8_t> out);

}  // namespace kitpc
