// How fast the graphics screen draws: pixels a second for bars and lines,
// and putimage of the gate panel's saved area (176 x 91 pixels), beside the
// host's memset of a frame of the same size in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/drawing.h"

namespace {
using kitpc::GraphicsScreen;

// The host's figure: one byte a pixel, as the screen keeps them.
void BM_MemsetFullScreen(benchmark::State& state) {
  auto frame = std::make_unique<GraphicsScreen::Frame>();
  std::uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(frame->data(), ++colour & 0x0F, frame->size());
    benchmark::DoNotOptimize(frame->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * GraphicsScreen::width * GraphicsScreen::height);
  state.SetLabel("items = pixels (bytes)");
}
BENCHMARK(BM_MemsetFullScreen);

void BM_BarFullScreen(benchmark::State& state) {
  auto screen = std::make_unique<GraphicsScreen>();
  std::uint8_t colour = 0;
  for (auto _ : state) kitpc::fill_bar(*screen, 0, 0, 639, 479, ++colour & 0x0F);
  state.SetItemsProcessed(state.iterations() * GraphicsScreen::width * GraphicsScreen::height);
  state.SetLabel("items = pixels");
}
BENCHMARK(BM_BarFullScreen);

// A bar of the gate panel's size, off the screen's edges.
void BM_BarPanelSized(benchmark::State& state) {
  auto screen = std::make_unique<GraphicsScreen>();
  std::uint8_t colour = 0;
  for (auto _ : state) kitpc::fill_bar(*screen, 260, 310, 435, 400, ++colour & 0x0F);
  state.SetItemsProcessed(state.iterations() * 176 * 91);
  state.SetLabel("items = pixels");
}
BENCHMARK(BM_BarPanelSized);

void BM_LineSlanted(benchmark::State& state) {
  auto screen = std::make_unique<GraphicsScreen>();
  std::uint8_t colour = 0;
  for (auto _ : state) kitpc::draw_line(*screen, 0, 0, 639, 213, ++colour & 0x0F);  // 640 pixels
  state.SetItemsProcessed(state.iterations() * 640);
  state.SetLabel("items = pixels");
}
BENCHMARK(BM_LineSlanted);

void BM_LineHorizontal(benchmark::State& state) {
  auto screen = std::make_unique<GraphicsScreen>();
  std::uint8_t colour = 0;
  for (auto _ : state) kitpc::draw_line(*screen, 0, 240, 639, 240, ++colour & 0x0F);
  state.SetItemsProcessed(state.iterations() * 640);
  state.SetLabel("items = pixels");
}
BENCHMARK(BM_LineHorizontal);

void BM_PutImageGateArea(benchmark::State& state) {
  // Two saved pictures put back in turn, so that every pixel changes.
  auto screen = std::make_unique<GraphicsScreen>();
  std::vector<std::uint8_t> images[2];
  for (int n = 0; n < 2; ++n) {
    kitpc::fill_bar(*screen, 260, 310, 435, 400, n == 0 ? 2 : 12);
    images[n].resize(kitpc::image_size(260, 310, 435, 400));
    kitpc::get_image(*screen, 260, 310, 435, 400, images[n].data());
  }
  int turn = 0;
  for (auto _ : state) {
    kitpc::put_image(*screen, 260, 310, images[turn ^= 1].data(), kitpc::PutOp::copy);
    benchmark::DoNotOptimize(screen->pixel(300, 350));
  }
  state.SetItemsProcessed(state.iterations() * 176 * 91);
  state.SetLabel("items = pixels");
}
BENCHMARK(BM_PutImageGateArea);
}  // namespace

BENCHMARK_MAIN();
