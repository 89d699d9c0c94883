/*
 * Turns a series of timed pictures into the frames of a GIF. A frame is written with its duration,
 * which is known only once the next picture comes, so frame() holds each picture back until then.
 * write() finds the rectangle that changed and write_image() encodes it. Once a giflib error is
 * recorded, write_image() does nothing more, and close() reports the error. Call close() to
 * finish: it writes the held picture, which the destructor does not. Without giflib the
 * constructor throws.
 */
#include "display/pixels/gif_movie.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "base/errors.h"
#include "base/printable.h"

#ifdef KIT_HAVE_GIF
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace kitpc {

namespace {
constexpr std::int64_t us_per_cs = 10000;
// The longest delay one GIF frame holds, in hundredths of a second.
constexpr std::int64_t longest_delay_cs = 65535;
}  // namespace

#ifdef KIT_HAVE_GIF

bool GifMovie::supported() { return true; }

namespace {
GifFileType* gif_of(void* gif) { return static_cast<GifFileType*>(gif); }
}  // namespace

GifMovie::GifMovie(const std::string& path, int width, int height) : path_(path) {
  // Made as the run's other outputs are, for the user's umask to decide who reads it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EnvironmentError("cannot write the movie " + printable(path) + ": " + std::strerror(errno));
  int error = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &error);
  if (!gif) {
    ::close(fd);
    throw EnvironmentError("cannot write the movie " + printable(path) + ": " + GifErrorString(error));
  }
  gif_ = gif;
  // The version goes out with the screen descriptor, so it is set before that; the extensions used
  // here belong to GIF89.
  EGifSetGifVersion(gif, true);
  // Played in a loop, for ever.
  static const GifByteType netscape[] = "NETSCAPE2.0";
  // The last two bytes are the repeat count, where 0 means without end.
  static const GifByteType loop_forever[] = {1, 0, 0};
  // The chain stops at the first failure, which is recorded and not thrown, so it comes out at
  // close(). There is no global colour table because each image brings its own.
  if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR ||
      EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 11, netscape) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 3, loop_forever) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR)
    failed(gif->Error);
}

// Closes the file if close() was not called; close() clears gif_, so the file is not closed twice.
GifMovie::~GifMovie() {
  if (gif_) EGifCloseFile(gif_of(gif_), nullptr);
}

void GifMovie::failed(int error) {
  // Later errors do not replace the first, and a code of 0 becomes a real one because a nonzero
  // error_ is what marks the movie as failed.
  if (!error_) error_ = error ? error : E_GIF_ERR_WRITE_FAILED;
}

// One frame: the rectangle (x, y, w, h) of `picture`, over what was shown
// before, in a colour table of its own.
void GifMovie::write_image(const Canvas& picture, int x, int y, int w, int h, int delay_cs) {
  if (error_) return;
  GifFileType* gif = gif_of(gif_);
  GraphicsControlBlock control{};
  // Earlier frames must stay in place, since a frame covers only the rectangle that changed.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay_cs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t size = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), extension) == GIF_ERROR)
    return failed(gif->Error);

  // The colours in order of first use; past 256 (the kit's pictures have far
  // fewer) a colour takes the nearest of those.
  std::vector<std::uint32_t> colours;
  // Holds the replacements for colours past 256 as well, so the search for the nearest runs once
  // for each distinct colour.
  std::unordered_map<std::uint32_t, GifPixelType> index;
  std::vector<GifPixelType> pixels(std::size_t(w) * h);
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column) {
      const std::uint32_t colour = picture.at(x + column, y + row);
      auto found = index.find(colour);
      if (found == index.end()) {
        GifPixelType chosen = 0;
        if (colours.size() < 256) {
          chosen = static_cast<GifPixelType>(colours.size());
          colours.push_back(colour);
        } else {
          // The sum of squared differences of blue, green and red; alpha is left out.
          auto distance = [colour](std::uint32_t other) {
            int sum = 0;
            for (int shift = 0; shift < 24; shift += 8) {
              const int d = int((colour >> shift) & 0xFF) - int((other >> shift) & 0xFF);
              sum += d * d;
            }
            return sum;
          };
          chosen = static_cast<GifPixelType>(
              std::min_element(colours.begin(), colours.end(),
                               [&](std::uint32_t a, std::uint32_t b) { return distance(a) < distance(b); }) -
              colours.begin());
        }
        found = index.emplace(colour, chosen).first;
      }
      pixels[std::size_t(row) * w + column] = found->second;
    }
  // A GIF colour table has a power of two entries, at least 2: five colours take a table of 8.
  int table_size = 2;
  while (table_size < static_cast<int>(colours.size())) table_size *= 2;
  ColorMapObject* map = GifMakeMapObject(table_size, nullptr);
  if (!map) return failed(E_GIF_ERR_NOT_ENOUGH_MEM);
  // The casts keep the low byte of each shift: 0xFF102A1A gives red 0x10, green 0x2A, blue 0x1A.
  for (std::size_t i = 0; i < colours.size(); ++i)
    map->Colors[i] = {GifByteType(colours[i] >> 16), GifByteType(colours[i] >> 8), GifByteType(colours[i])};
  const bool put = EGifPutImageDesc(gif, x, y, w, h, false, map) != GIF_ERROR;
  // Freed before the result is looked at, so that a failure does not leak it.
  GifFreeMapObject(map);
  if (!put) return failed(gif->Error);
  for (int row = 0; row < h; ++row)
    if (EGifPutLine(gif, &pixels[std::size_t(row) * w], w) == GIF_ERROR) return failed(gif->Error);
}

#else

bool GifMovie::supported() { return false; }

GifMovie::GifMovie(const std::string& path, int, int) : path_(path) {
  throw UsageError("--movie: this kit was built without giflib, so it makes no movies");
}

GifMovie::~GifMovie() = default;
void GifMovie::failed(int error) { error_ = error; }
// The constructor above throws, so no movie exists in this build; the stub lets the shared write()
// below link.
void GifMovie::write_image(const Canvas&, int, int, int, int, int) {}

#endif

// `picture`, shown for `delay_cs`: the rectangle in which it differs from
// what the movie shows, then, for a delay longer than a frame holds, frames
// of one unchanged pixel.
void GifMovie::write(const Canvas& picture, std::int64_t delay_cs) {
  // The whole picture, for the first frame, when written_ is still empty, or after a change of
  // size.
  int left = 0, top = 0, right = picture.width, bottom = picture.height;
  if (written_.width == picture.width && written_.height == picture.height) {
    // Starts inside out, so the first differing pixel sets all four sides. Right and bottom are
    // exclusive: a lone change at (5, 7) gives 5 to 6 and 7 to 8, one pixel.
    left = picture.width;
    top = picture.height;
    right = bottom = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (picture.at(x, y) != written_.at(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x + 1);
          top = std::min(top, y);
          bottom = std::max(bottom, y + 1);
        }
    // Nothing differs, as when a brief picture was dropped and the one before it came back. One
    // pixel is still written to carry the time.
    if (left >= right) left = top = 0, right = bottom = 1;
  }
  const int first = static_cast<int>(std::min(delay_cs, longest_delay_cs));
  write_image(picture, left, top, right - left, bottom - top, first);
  // A delay of 150000 goes out as 65535, 65535 and 18930.
  for (delay_cs -= first; delay_cs > 0; delay_cs -= longest_delay_cs)
    write_image(picture, 0, 0, 1, 1, static_cast<int>(std::min(delay_cs, longest_delay_cs)));
  written_ = picture;
}

void GifMovie::frame(const Canvas& picture, std::int64_t time_us) {
  // An unchanged picture writes nothing and keeps its start time, so its frame simply lasts
  // longer.
  if (!pending_.pixels.empty() && picture.pixels == pending_.pixels) return;
  const std::int64_t cs = time_us / us_per_cs;
  // A picture that lasted less than a hundredth of a second is never seen.
  if (!pending_.pixels.empty() && cs > pending_cs_) write(pending_, cs - pending_cs_);
  // Must follow the write, which needs the old start. Pictures at 10000 and 14000 us both fall in
  // hundredth 1: the second replaces the first and keeps that start.
  if (pending_.pixels.empty() || cs > pending_cs_) pending_cs_ = cs;
  pending_ = picture;
}

bool GifMovie::close(std::int64_t end_us) {
  if (!gif_) return true;
  // The last picture gets at least one hundredth, even if the end falls in the one it started in.
  if (!pending_.pixels.empty()) write(pending_, std::max(end_us / us_per_cs, pending_cs_ + 1) - pending_cs_);
#ifdef KIT_HAVE_GIF
  int error = 0;
  if (EGifCloseFile(gif_of(gif_), &error) == GIF_ERROR) failed(error);
  gif_ = nullptr;
  if (error_) {
    std::fprintf(stderr, "kit: cannot write the movie %s: %s\n", printable(path_).c_str(), GifErrorString(error_));
    return false;
  }
#endif
  return true;
}

}  // namespace kitpc
