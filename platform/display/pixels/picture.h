// The PC's screen as pixels: the text screen drawn from video memory in the
// 8x16 font, or the 640x480 graphics screen, in the 16 standard colours. The
// window shows these; tests draw a headless run's screen the same way.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/graphics_screen.h"
#include "screen/canvas.h"
#include "screen/font.h"
#include "screen/text_screen.h"

namespace kitpc {

// 0xAARRGGBB of a colour number.
std::uint32_t pc_colour(int colour);

constexpr int text_picture_width = TextScreen::max_columns * 8;
constexpr int text_picture_height = TextScreen::rows * 16;

// What a monitor shows of the text screen at one moment: `blink_on` is the
// phase in which blinking characters are visible, `cursor_on` that of the
// cursor. Blinking (attribute bit 7) is of the foreground; the background
// then is one of the eight dark colours.
Canvas draw_text_screen(const TextScreen& screen, bool blink_on, bool cursor_on);
// Parts of that picture, into a canvas of its size: one cell, and the
// cursor over its cell.
void draw_text_cell(Canvas& canvas, const TextScreen& screen, int x, int y, bool blink_on);
void draw_text_cursor(Canvas& canvas, const TextScreen& screen);
// The graphics screen as the program drew it.
Canvas draw_graphics_screen(const GraphicsScreen& screen);

}  // namespace kitpc
