// An animated GIF of a run, written as it goes: a frame each time the
// picture changed, shown for as long as it lasted (to the hundredth of a
// second, GIF's unit), each frame only the rectangle that changed, and the
// movie playing in a loop.
#pragma once

#include <cstdint>
#include <string>

#include "display/pixels/picture.h"

namespace kitpc {

class GifMovie {
 public:
  // Whether this kit was built with giflib.
  static bool supported();
  // Creates or truncates `path` for pictures of `width` x `height`; throws
  // EnvironmentError when the file cannot be written.
  GifMovie(const std::string& path, int width, int height);
  ~GifMovie();
  GifMovie(const GifMovie&) = delete;
  GifMovie& operator=(const GifMovie&) = delete;

  // `picture` is shown from `time_us` on (times only move on).
  void frame(const Canvas& picture, std::int64_t time_us);
  // The last picture lasts until `end_us`; the file is written out. False,
  // with one line said, when the movie could not be written.
  bool close(std::int64_t end_us);

 private:
  void write(const Canvas& picture, std::int64_t delay_cs);
  void write_image(const Canvas& picture, int x, int y, int w, int h, int delay_cs);
  void failed(int error);

  std::string path_;
  void* gif_ = nullptr;  // the library's GifFileType
  int error_ = 0;        // the first of giflib's errors
  Canvas pending_;       // the picture shown last, whose frame is written once it ends
  std::int64_t pending_cs_ = 0;
  Canvas written_;  // what the movie shows after the frames written
};

}  // namespace kitpc
