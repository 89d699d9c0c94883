// The drawing operations of the graphics screen, on its picture. Coordinates
// beyond the screen are clipped pixel by pixel: a shape that runs off an
// edge keeps every pixel it has on the screen where it would be anyway.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/graphics_screen.h"
#include "screen/font.h"

namespace kitpc {

// A line from (x1, y1) to (x2, y2), both ends included, by Bresenham's
// routine: one pixel for each step along the longer axis, each the pixel
// nearest the true line; where two are equally near, the one on the side of
// the start point's row (or column) is taken.
void draw_line(GraphicsScreen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour);

// Every pixel of the rectangle between the two corners, in any order.
void fill_bar(GraphicsScreen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour);

// Text with its top-left corner at (x, y); only the glyphs' set pixels are
// drawn, one character cell (font width) apart.
void draw_text(GraphicsScreen& screen, const Font& font, int x, int y, std::string_view text, std::uint8_t colour);

// One character filling its cell: set pixels in `foreground`, the rest in
// `background`.
void draw_cell(GraphicsScreen& screen, const Font& font, int x, int y, std::uint8_t ch, std::uint8_t foreground,
               std::uint8_t background);

// A saved rectangle: a header of two little-endian 16-bit words, width - 1
// and height - 1, then the rows top down, two pixels a byte (the left one in
// the high nibble), each row starting on a byte.
std::size_t image_size(int x1, int y1, int x2, int y2);
// Copies the rectangle between the corners into `image`, which must hold
// image_size() bytes; pixels off the screen are saved as 0.
void get_image(const GraphicsScreen& screen, int x1, int y1, int x2, int y2, std::uint8_t* image);

enum class PutOp { copy, exclusive_or, inclusive_or, conjunction, inverted_copy };
// Puts a saved rectangle back with its top-left corner at (x, y).
void put_image(GraphicsScreen& screen, int x, int y, const std::uint8_t* image, PutOp op);

}  // namespace kitpc
