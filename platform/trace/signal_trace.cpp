#include "trace/signal_trace.h"

#include <chrono>
#include <ctime>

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

constexpr char id_of(char first_id, int first_bit, int bit) { return static_cast<char>(first_id + bit - first_bit); }

}  // namespace

SignalTrace::SignalTrace(const std::string& path, std::uint8_t initial_data) : data_(initial_data) {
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
    file_.printf("$var wire 1 %c S%d_%s $end\n", id_of(status_id, first_status_bit, bit), bit,
                 switch_names[bit - first_status_bit]);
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
  return file_.close();
}

}  // namespace kitpc
