// What one step of a polling program costs on the headless machine: the
// outport+inport pair of the trainer programs on a private board, with the
// board's own write and read beside it (the floor under the pair), a poll
// loop that redraws the same text each time round, which the idle check
// must see as unchanged, and the idle check of the text screen alone beside
// the host's memcmp of the whole screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "api/the_machine.h"
#include "pc.h"

namespace {

constexpr int data_port = 0x378, status_port = 0x379;

// The machine of this process, headless on the virtual clock, with a text
// screen full of writing as a trainer program leaves it.
kitpc::Machine& machine() {
  static kitpc::Machine& m = []() -> kitpc::Machine& {
    kitpc::Config config;
    kitpc::apply_option(config, "display", "headless");
    kitpc::apply_option(config, "until", "100000000s");
    setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
    kitpc::Machine& made = kitpc::the_machine();
    for (int row = 1; row <= 24; ++row) {
      gotoxy(1, row);
      cprintf("Row %2d of the screen: switches, steps and the pattern on the LEDs", row);
    }
    return made;
  }();
  return m;
}

void BM_OutportInportPair(benchmark::State& state) {
  machine();
  int pattern = 0;
  for (auto _ : state) {
    outport(data_port, ++pattern & 0xFF);
    benchmark::DoNotOptimize(inport(status_port));
  }
  state.SetLabel("private board, headless");
}
BENCHMARK(BM_OutportInportPair);

// The same two port accesses on the board alone, without the machine's step.
void BM_BoardWriteReadOnly(benchmark::State& state) {
  kitpc::Ports& ports = machine().ports();
  int pattern = 0;
  for (auto _ : state) {
    ports.write_word(data_port, static_cast<std::uint16_t>(++pattern & 0xFF));
    benchmark::DoNotOptimize(ports.read_word(status_port));
  }
  state.SetLabel("host floor: the board's write and read");
}
BENCHMARK(BM_BoardWriteReadOnly);

// A loop that writes the same line at the same place before every poll: the
// screen never changes, so the loop is idle as far as the picture goes.
void BM_PollRedrawingSameText(benchmark::State& state) {
  machine();
  for (auto _ : state) {
    outport(data_port, 0x55);
    gotoxy(1, 25);
    cprintf("Switches: %02X", 0x7F);
    benchmark::DoNotOptimize(inport(status_port));
  }
  state.SetLabel("outport, gotoxy, cprintf of 12 characters, inport");
}
BENCHMARK(BM_PollRedrawingSameText);

kitpc::TextScreen written_screen() {
  kitpc::TextScreen screen;
  for (int row = 0; row < kitpc::TextScreen::rows; ++row) {
    screen.set_cursor(0, row);
    screen.console_write("Row of the screen: switches, steps and the pattern on the LEDs");
  }
  return screen;
}

// Noting what the screen shows and asking whether it still shows it, with
// nothing written in between: what every run of identical polls costs.
void BM_IdleCheckUnchanged(benchmark::State& state) {
  kitpc::TextScreen screen = written_screen();
  for (auto _ : state) {
    screen.mark();
    benchmark::DoNotOptimize(screen.shows_mark());
  }
}
BENCHMARK(BM_IdleCheckUnchanged);

// The same after the program blanked a line and wrote it again: the line
// is saved once and compared once.
void BM_IdleCheckAfterLineRewritten(benchmark::State& state) {
  kitpc::TextScreen screen = written_screen();
  const std::string blank(20, ' '), text = "Data switch = 127   ";
  for (auto _ : state) {
    screen.mark();
    screen.set_cursor(0, 24);
    screen.console_write(blank);
    screen.set_cursor(0, 24);
    screen.console_write(text);
    benchmark::DoNotOptimize(screen.shows_mark());
  }
  state.SetLabel("includes writing 40 characters");
}
BENCHMARK(BM_IdleCheckAfterLineRewritten);

// The host's figure: one look at every byte of the screen.
void BM_MemcmpWholeScreen(benchmark::State& state) {
  const kitpc::TextScreen screen = written_screen();
  const auto copy = screen.memory();
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(screen.memory().data(), copy.data(), copy.size()));
    benchmark::ClobberMemory();
  }
  state.SetLabel("4000 bytes");
}
BENCHMARK(BM_MemcmpWholeScreen);

}  // namespace

BENCHMARK_MAIN();
