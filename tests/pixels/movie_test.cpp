// --movie, read back with giflib as a viewer would play it.
#include <gif_lib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "display/pixels/picture.h"
#include "display/pixels/run_picture.h"
#include "graphics/png_image.h"
#include "support/kit_run.h"

namespace {

namespace fs = std::filesystem;

// The two lists run in step: read_movie adds one entry to each per frame, so delays_cs[i] is how
// long shown[i] stays up.
struct Movie {
  int width = 0, height = 0;
  bool loops = false;
  std::vector<int> delays_cs;                     // of each frame
  std::vector<std::vector<std::uint32_t>> shown;  // the whole picture after each frame, 0xRRGGBB
};

// Plays the file the way a viewer does: one picture, black at first, is carried through the
// frames, and a copy is kept after each. A file that cannot be opened fails the test and gives an
// empty Movie, so a caller has to check for frames before it indexes or takes back().
Movie read_movie(const fs::path& path) {
  Movie movie;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (!gif) return movie;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  movie.width = gif->SWidth;
  movie.height = gif->SHeight;
  std::vector<std::uint32_t> picture(std::size_t(movie.width) * movie.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e)
      if (image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE) movie.loops = true;
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i << " has its delay";
    // Carrying the picture over is right only while a frame stays in place under the next one;
    // another disposal would need the old pixels restored first.
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    movie.delays_cs.push_back(control.DelayTime);
    const GifImageDesc& d = image.ImageDesc;
    // A frame's own colour map takes precedence over the file's shared one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    EXPECT_NE(map, nullptr);
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[std::size_t(y) * d.Width + x]];
        // A frame may cover just part of the picture, so it is placed by its Top and Left, and
        // pixels outside it keep what earlier frames drew. Red 0x12, green 0x34 and blue 0x56 pack
        // to 0x123456.
        picture[std::size_t(d.Top + y) * movie.width + d.Left + x] = std::uint32_t(c.Red) << 16 | c.Green << 8 | c.Blue;
      }
    movie.shown.push_back(picture);
  }
  DGifCloseFile(gif, &error);
  return movie;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// ledswitch with SW0 pressed: the light steps every two seconds, 0x01 at
// the start, then 0x02, 0x04, 0x08; a key ends it at 8000 ms.
class MovieOfARun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("kit-movie-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Each call also writes end.png, so a second film in one test replaces the first one's last
  // screen.
  kittest::Run film(const std::string& name) {
    kittest::Run run = kittest::run_kit("ledswitch", "0 sw 0 down\n100 sw 0 up\n7000 key x\n",
                                        {"--movie", (dir_ / name).string(), "--screen", (dir_ / "end.png").string()});
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    return run;
  }
  fs::path dir_;
};

TEST_F(MovieOfARun, TheSameScriptMakesTheSameMovie) {
  film("first.gif");
  film("second.gif");
  const std::string first = contents(dir_ / "first.gif");
  // contents gives an empty string for a file it cannot read, and two of those would compare
  // equal.
  ASSERT_GT(first.size(), 1000u);
  EXPECT_EQ(first, contents(dir_ / "second.gif"));
}

TEST_F(MovieOfARun, HasAFrameWherethePictureChangedLastingAsLongAsItWasShown) {
  const kittest::Run run = film("run.gif");
  const Movie movie = read_movie(dir_ / "run.gif");
  EXPECT_EQ(movie.width, kitpc::RunPicture::width);
  EXPECT_EQ(movie.height, kitpc::RunPicture::height);
  EXPECT_TRUE(movie.loops);
  ASSERT_FALSE(movie.delays_cs.empty());
  // When each frame comes up, in hundredths of a second of the run.
  std::vector<int> starts;
  int time_cs = 0;
  for (const int delay : movie.delays_cs) {
    EXPECT_GT(delay, 0);
    // A frame starts where the delays before it add up to: delays of 200, 200 and 200 give starts
    // 0, 200 and 400.
    starts.push_back(time_cs);
    time_cs += delay;
  }
  // Milliseconds to hundredths: a run ending at 8000 ms needs delays that add up to 800.
  EXPECT_EQ(time_cs, static_cast<int>(run.log.back().time_ms / 10)) << "the movie lasts as long as the run";
  const std::set<int> at(starts.begin(), starts.end());
  for (const int step_cs : {0, 200, 400, 600}) EXPECT_EQ(at.count(step_cs), 1u) << step_cs;
  // A frame changes the picture, and the picture changes only with the light's steps.
  for (std::size_t i = 1; i < movie.shown.size(); ++i) {
    EXPECT_NE(movie.shown[i], movie.shown[i - 1]) << "frame " << i;
    EXPECT_EQ(at.count(starts[i]), 1u);
  }
  // The light's four patterns need four frames, which leaves room for two more.
  EXPECT_LE(movie.shown.size(), 6u);

  // The last picture's screen is the screen at the end, as --screen draws it.
  const auto end = kitpc::read_png((dir_ / "end.png").string());
  ASSERT_TRUE(end);
  const std::vector<std::uint32_t>& last = movie.shown.back();
  // Counted and checked once, so that a mismatch reports one number and not a line for each pixel.
  // The rows have different strides: the movie's is its full width, the screen's is
  // GraphicsScreen::width. The mask drops the top byte, which 0xRRGGBB leaves at zero.
  int differing = 0;
  for (int y = 0; y < kitpc::GraphicsScreen::height; ++y)
    for (int x = 0; x < kitpc::GraphicsScreen::width; ++x)
      differing += last[std::size_t(y) * movie.width + x] !=
                   (kitpc::pc_colour((*end)[std::size_t(y) * kitpc::GraphicsScreen::width + x]) & 0xFFFFFF);
  EXPECT_EQ(differing, 0);
}

TEST(Movie, IsRefusedInOneLineUnlessAGifFile) {
  const auto c = kittest::kit_command({"--display", "headless", "--movie", "run.png", "ledswitch"});
  EXPECT_EQ(c.exit_code, 2);
  EXPECT_EQ(c.err, "kit: --movie: expected a file ending in .gif, not run.png\n");
}

}  // namespace
