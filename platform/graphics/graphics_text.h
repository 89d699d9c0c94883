// Standard output on the graphics screen, as the BIOS teletype writes it in
// a graphics mode: each character fills its 8x16 cell at the text cursor,
// white on black, and the picture scrolls up a row below the last one.
#pragma once

#include <string_view>

#include "graphics/graphics_screen.h"

namespace kitpc {

constexpr std::uint8_t teletype_colour = 15;

// \n starts the next line, \r goes to column 1, \b one column back, \t to
// the next multiple of 8. Returns the number of bells (BEL characters) met.
int teletype_write(GraphicsScreen& screen, std::string_view text);

}  // namespace kitpc
