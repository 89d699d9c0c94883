// The graphics screen's picture as a PNG file: 640x480, indexed colour with
// the 16 standard colours, so that the file's pixel values are the colour
// numbers themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graphics/graphics_screen.h"

namespace kitpc {

// False when the file cannot be written.
bool write_png(const std::string& path, const GraphicsScreen& screen);
// Any picture of 0xAARRGGBB pixels, row by row, as an RGB PNG; false when
// the file cannot be written.
bool write_rgb_png(const std::string& path, int width, int height, const std::uint32_t* argb);
// The colour numbers of a picture written by write_png (or any 640x480 PNG
// in the 16 standard colours); nothing when the file is missing, not such
// a PNG, or holds other colours.
std::optional<GraphicsScreen::Frame> read_png(const std::string& path);

}  // namespace kitpc
