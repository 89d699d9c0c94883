// The PC speaker: one square-wave tone or silence.
#pragma once

#include <cstdint>

namespace kitpc {

// Where the tone is heard; the machine tells it only real changes.
class SpeakerOutput {
 public:
  virtual ~SpeakerOutput() = default;
  virtual void tone(unsigned hz) = 0;
  virtual void silence() = 0;
  // The BIOS beep of a BEL character: a short tone, then the speaker as it was.
  virtual void bell() {}
};

class Speaker {
 public:
  // The timer divisor of 18 Hz or less does not fit the PC's timer, so such
  // a frequency (0 included) leaves the tone as it is.
  static constexpr unsigned lowest_hz = 18;

  void sound(std::uint16_t hz) {
    if (hz <= lowest_hz) return;
    if (hz == frequency_) return;
    frequency_ = hz;
    if (output_) output_->tone(hz);
  }
  void nosound() {
    if (frequency_ == 0) return;
    frequency_ = 0;
    if (output_) output_->silence();
  }
  void bell() {
    if (output_) output_->bell();
  }
  // The tone now sounding, 0 for silence.
  unsigned frequency() const { return frequency_; }
  void attach(SpeakerOutput* output) {
    output_ = output;
    if (output_ && frequency_) output_->tone(frequency_);
  }

 private:
  unsigned frequency_ = 0;
  SpeakerOutput* output_ = nullptr;
};

}  // namespace kitpc
