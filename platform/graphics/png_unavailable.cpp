// A build without libpng (the browser's) writes no PNG: each write fails,
// as a file that cannot be written does, and a PNG reads as none.
#include "graphics/png_image.h"

namespace kitpc {

bool write_png(const std::string&, const GraphicsScreen&) { return false; }
bool write_rgb_png(const std::string&, int, int, const std::uint32_t*) { return false; }
std::optional<GraphicsScreen::Frame> read_png(const std::string&) { return std::nullopt; }

}  // namespace kitpc
