#include "display/window/speaker_audio.h"

#include <cstdint>

namespace kitpc {

namespace {
constexpr std::int16_t loudness = 3000;
constexpr unsigned bell_hz = 800;
}  // namespace

SpeakerAudio::SpeakerAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = sample_rate_;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SpeakerAudio::fill;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return;
  sample_rate_ = have.freq;
  SDL_PauseAudioDevice(device_, 0);
}

SpeakerAudio::~SpeakerAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // The last of SDL gone: shut it down wholly, its D-Bus connection included.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SpeakerAudio::fill(void* self_pointer, Uint8* stream, int bytes) {
  auto& self = *static_cast<SpeakerAudio*>(self_pointer);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int count = bytes / 2;
  for (int i = 0; i < count; ++i) {
    unsigned hz = self.hz_;
    if (self.bell_samples_ > 0) {
      --self.bell_samples_;
      hz = bell_hz;
    }
    if (hz == 0) {
      out[i] = 0;
      continue;
    }
    self.phase_ += double(hz) / self.sample_rate_;
    if (self.phase_ >= 1) self.phase_ -= int(self.phase_);
    out[i] = self.phase_ < 0.5 ? loudness : -loudness;
  }
}

}  // namespace kitpc
