#include "trace/signal_trace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "base/errors.h"

namespace kitpc {

namespace {

// VCD identifiers: one letter per line, D0..D7 then S3..S7 (letters, so
// that no reader takes one for a keyword or a timestamp).
constexpr char data_id = 'a';
constexpr char status_id = data_id + 8;
constexpr int first_status_bit = 3;
constexpr int last_status_bit = 7;
// Bits 3..7 of the status port with every switch released (BUSY reads 0).
constexpr std::uint8_t released_status = 0x78;
// The switch on each status line, bit 3 first.
constexpr const char* switch_names[] = {"SW4", "SW3", "SW2", "SW0", "SW1"};
// The save file's window, and the part of it that shows the waves, in pixels.
constexpr int save_file_width = 1200;
constexpr int save_file_wave_pixels = 900;

constexpr char id_of(char first_id, int first_bit, int bit) { return static_cast<char>(first_id + bit - first_bit); }

std::string status_name(int bit) { return "S" + std::to_string(bit) + "_" + switch_names[bit - first_status_bit]; }

}  // namespace

std::string save_file_path(const std::string& trace_path) {
  std::filesystem::path path(trace_path);
  path.replace_extension(".gtkw");
  return path.string();
}

namespace {

// GTKWave's save file for the trace at `trace_path`: the data lines as the
// bus D[7:0] in hexadecimal above D0..D7, the status lines as S[7:3] above
// S3..S7, the whole run in the window. The buses are made of the wires by
// the save file, so that the trace itself stays one-bit wires, which every
// reader of VCD takes (sigrok's, under PulseView, stops at a vector).
bool write_save_file(const std::string& trace_path, std::int64_t end_us) {
  OutputFile save;
  try {
    save.open(save_file_path(trace_path), "trace's save file");
  } catch (const EnvironmentError& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    return false;
  }
  std::error_code error;
  const std::filesystem::path trace = std::filesystem::absolute(trace_path, error);
  // GTKWave shows 2^-zoom microseconds a pixel.
  const double us_per_pixel = std::max(1.0, static_cast<double>(end_us) / save_file_wave_pixels);
  const int zoom = -static_cast<int>(std::ceil(std::log2(us_per_pixel)));
  save.printf(
      "[*] the trainer board's lines\n"
      "[dumpfile] \"%s\"\n"
      "[timestart] 0\n"
      "[size] %d 600\n"
      "[pos] -1 -1\n"
      "*%d.000000 -1\n"
      "[treeopen] board.\n"
      "[signals_width] 160\n",
      (error ? trace_path : trace.string()).c_str(), save_file_width, zoom);
  // Flags 22: a right-aligned value in hexadecimal; 28: in binary.
  save.printf("@22\n#{board.D[7:0]}");
  for (int bit = 7; bit >= 0; --bit) save.printf(" board.D%d", bit);
  save.printf("\n@28\n");
  for (int bit = 0; bit < 8; ++bit) save.printf("board.D%d\n", bit);
  save.printf("@22\n#{board.S[7:3]}");
  for (int bit = last_status_bit; bit >= first_status_bit; --bit) save.printf(" board.%s", status_name(bit).c_str());
  save.printf("\n@28\n");
  for (int bit = first_status_bit; bit <= last_status_bit; ++bit) save.printf("board.%s\n", status_name(bit).c_str());
  return save.close();
}

}  // namespace

SignalTrace::SignalTrace(const std::string& path, std::uint8_t initial_data) : path_(path), data_(initial_data) {
  file_.open(path, "trace");
  char date[64] = "";
  // Not std::time: the trainer programs have a global of that name.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  file_.printf(
      "$date\n  %s\n$end\n"
      "$version\n  kit signal trace\n$end\n"
      "$comment\n  The trainer board's lines on the parallel port: the data lines D0-D7 as\n"
      "  written, and status bits 3-7 as the program read them (pressed pulls a\n"
      "  line low; S7, on the inverted BUSY line, reads 1 when pressed).\n$end\n"
      "$timescale 1 us $end\n"
      "$scope module board $end\n",
      date);
  for (int bit = 0; bit < 8; ++bit) file_.printf("$var wire 1 %c D%d $end\n", id_of(data_id, 0, bit), bit);
  for (int bit = first_status_bit; bit <= last_status_bit; ++bit)
    file_.printf("$var wire 1 %c %s $end\n", id_of(status_id, first_status_bit, bit), status_name(bit).c_str());
  file_.printf("$upscope $end\n$enddefinitions $end\n");
}

// The values at the start: the latch as found, the status as the first read
// saw it, or released when the program writes before it reads.
void SignalTrace::begin(std::uint8_t status) {
  begun_ = true;
  status_ = status;
  at(0);
  file_.printf("$dumpvars\n");
  for (int bit = 0; bit < 8; ++bit) file_.printf("%d%c\n", (data_ >> bit) & 1, id_of(data_id, 0, bit));
  for (int bit = first_status_bit; bit <= last_status_bit; ++bit)
    file_.printf("%d%c\n", (status_ >> bit) & 1, id_of(status_id, first_status_bit, bit));
  file_.printf("$end\n");
}

void SignalTrace::at(std::int64_t time_us) {
  if (time_us <= last_time_us_) return;  // times only move on
  last_time_us_ = time_us;
  file_.printf("#%lld\n", static_cast<long long>(time_us));
}

void SignalTrace::changes(std::uint8_t before, std::uint8_t after, int first_bit, int last_bit, char first_id) {
  for (int bit = first_bit; bit <= last_bit; ++bit)
    if (((before ^ after) >> bit) & 1) file_.printf("%d%c\n", (after >> bit) & 1, id_of(first_id, first_bit, bit));
}

void SignalTrace::data(std::int64_t time_us, std::uint8_t value) {
  if (!file_.is_open()) return;
  if (!begun_) begin(released_status);
  if (value == data_) return;
  at(time_us);
  changes(data_, value, 0, 7, data_id);
  data_ = value;
}

void SignalTrace::status(std::int64_t time_us, std::uint8_t value) {
  if (!file_.is_open()) return;
  if (!begun_) {
    begin(value);
    return;
  }
  if (((value ^ status_) >> first_status_bit) == 0) return;
  at(time_us);
  changes(status_, value, first_status_bit, last_status_bit, status_id);
  status_ = value;
}

bool SignalTrace::close(std::int64_t time_us) {
  if (!file_.is_open()) return true;
  if (!begun_) begin(released_status);
  at(time_us);  // so that a viewer shows the whole run
  const bool written = file_.close();
  return write_save_file(path_, time_us) && written;
}

}  // namespace kitpc
