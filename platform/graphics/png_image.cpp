/*
 * Writes pictures as PNG files and reads a screen picture back, through libpng. Both writers give
 * write_png_file one callback for the header and one that yields each row, so opening, error
 * handling and cleanup are done in one place. read_png goes the other way: it brings the file's
 * pixels to RGBA and looks each colour up in the palette.
 */
#include "graphics/png_image.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/output_file.h"
#include "graphics/palette.h"

namespace kitpc {

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only an exact match of all three components counts; a colour that is merely close gives -1.
int colour_number(const Rgb& c) {
  for (int i = 0; i < static_cast<int>(pc_palette.size()); ++i)
    if (pc_palette[i].r == c.r && pc_palette[i].g == c.g && pc_palette[i].b == c.b) return i;
  return -1;
}
}  // namespace

namespace {
// A PNG of `height` rows whose header and palette `describe` sets and
// whose rows `row` gives, top first; false when it cannot be written.
template <class Describe, class Row>
bool write_png_file(const std::string& path, int height, Describe describe, Row row) {
  const int fd = open_output(path);
  File file(fd < 0 ? nullptr : fdopen(fd, "wb"));
  if (!file) {
    // fdopen takes over the descriptor only when it succeeds, so after a failure it must be closed
    // here.
    if (fd >= 0) ::close(fd);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    // Reached when either struct could not be made; libpng accepts a null pointer in png here.
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports its errors by jumping back here; nothing below owns
  // anything that the jump would leak but the structs freed here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  describe(png, info);
  png_write_info(png, info);
  // Must follow png_write_info, because libpng packs only when the bit depth it has by then is
  // below 8; RGB rows are left as they are.
  png_set_packing(png);  // rows of palette pictures go in one colour number a byte
  for (int y = 0; y < height; ++y) png_write_row(png, row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // stdio buffers its output, so a full disk may show only at this flush. It is tested here
  // because FileCloser drops the result of fclose.
  return std::fflush(file.get()) == 0 && !std::ferror(file.get());
}
}  // namespace

bool write_png(const std::string& path, const GraphicsScreen& screen) {
  const GraphicsScreen::Frame& pixels = screen.pixels();
  return write_png_file(
      path, GraphicsScreen::height,
      [](png_structp png, png_infop info) {
        // Four bits a pixel are enough for colour numbers 0..15, so the file holds two pixels a
        // byte.
        png_set_IHDR(png, info, GraphicsScreen::width, GraphicsScreen::height, 4, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[16];
        for (int i = 0; i < 16; ++i) palette[i] = {pc_palette[i].r, pc_palette[i].g, pc_palette[i].b};
        png_set_PLTE(png, info, palette, 16);
      },
      [&](int y) { return const_cast<png_bytep>(pixels.data() + y * GraphicsScreen::width); });
}

bool write_rgb_png(const std::string& path, int width, int height, const std::uint32_t* argb) {
  // One buffer serves all rows, since png_write_row is done with a row before the next is asked
  // for. It lives outside write_png_file, so an error jump there cannot skip its destructor.
  std::vector<png_byte> line(std::size_t(width) * 3);
  return write_png_file(
      path, height,
      [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      },
      [&](int y) {
        for (int x = 0; x < width; ++x) {
          const std::uint32_t c = argb[std::size_t(y) * width + x];
          // The alpha byte is dropped: 0xFF102030 becomes 0x10, 0x20, 0x30.
          line[std::size_t(x) * 3] = png_byte(c >> 16);
          line[std::size_t(x) * 3 + 1] = png_byte(c >> 8);
          line[std::size_t(x) * 3 + 2] = png_byte(c);
        }
        return line.data();
      });
}

std::optional<GraphicsScreen::Frame> read_png(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  // Both buffers are made before setjmp, so they still exist after an error jump and the return
  // frees them.
  auto frame = std::make_unique<GraphicsScreen::Frame>();
  std::vector<png_byte> row(GraphicsScreen::width * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Tested before any row is read, because the buffers are sized for exactly this picture.
  const bool right_size = png_get_image_width(png, info) == GraphicsScreen::width &&
                          png_get_image_height(png, info) == GraphicsScreen::height;
  if (!right_size) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  // Whatever the file's colour type, read it as RGBA and map it back.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Pixels without alpha get a fourth byte, so the step of x * 4 below fits each file; the alpha
  // value itself is not looked at.
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Puts the conversions above into effect for the rows, so it comes after them and before the
  // first read.
  png_read_update_info(png, info);
  bool known_colours = true;
  for (int y = 0; y < GraphicsScreen::height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < GraphicsScreen::width; ++x) {
      const int c = colour_number({row[x * 4], row[x * 4 + 1], row[x * 4 + 2]});
      // One unknown colour rejects the whole picture, but only after the last row; until then 0
      // fills its place.
      if (c < 0) known_colours = false;
      (*frame)[y * GraphicsScreen::width + x] = static_cast<std::uint8_t>(c < 0 ? 0 : c);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!known_colours) return std::nullopt;
  return *frame;
}

}  // namespace kitpc
