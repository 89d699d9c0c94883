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

  void tone(unsigned hz) override { hz_ = hz; }
  void silence() override { hz_ = 0; }
  void bell() override { bell_samples_ = sample_rate_ / 8; }
  bool has_device() const { return device_ != 0; }

 private:
  static void fill(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  int sample_rate_ = 44100;
  std::atomic<unsigned> hz_{0};
  std::atomic<int> bell_samples_{0};
  double phase_ = 0;  // of the wave, in turns; only the audio thread touches it
};

}  // namespace kitpc
