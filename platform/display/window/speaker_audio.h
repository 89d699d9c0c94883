// The PC speaker through SDL audio: a square wave whose pitch changes without
// a click (the wave's phase runs on across a change), and the bell as a short
// beep. Where no audio device opens, it stays silent and nothing fails.
#pragma once

#include <SDL.h>

#include <atomic>

#include "speaker/speaker.h"

namespace kitpc {

class SpeakerAudio final : public SpeakerOutput {
 public:
  SpeakerAudio();
  ~SpeakerAudio() override;
  SpeakerAudio(const SpeakerAudio&) = delete;
  SpeakerAudio& operator=(const SpeakerAudio&) = delete;

  void tone(unsigned hz) override {
    hz_ = hz;
    play(hz != 0);
  }
  void silence() override {
    hz_ = 0;
    play(bell_samples_ > 0);
  }
  void bell() override {
    bell_samples_ = sample_rate_ / 8;
    play(true);
  }
  bool has_device() const { return device_ != 0; }
  // The device runs: settle() has work to do.
  bool playing() const { return playing_; }
  // Stops the device once a bell has sounded out in silence.
  void settle() {
    if (playing_ && hz_ == 0 && bell_samples_ == 0) play(false);
  }

 private:
  static void fill(void* self, Uint8* stream, int bytes);
  // The device runs only while there is something to hear: a silent one
  // would wake the audio thread every few milliseconds for nothing.
  void play(bool sound);

  bool started_ = false;  // SDL's audio, to be shut down again
  SDL_AudioDeviceID device_ = 0;
  int sample_rate_ = 44100;
  std::atomic<unsigned> hz_{0};
  std::atomic<int> bell_samples_{0};
  bool playing_ = false;
  double phase_ = 0;  // of the wave, in turns; only the audio thread touches it
};

}  // namespace kitpc
