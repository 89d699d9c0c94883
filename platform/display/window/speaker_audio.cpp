#include "display/window/speaker_audio.h"

#include <dlfcn.h>

#include <cstdint>

namespace kitpc {

namespace {
constexpr std::int16_t loudness = 3000;
constexpr unsigned bell_hz = 800;

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library prints its own errors to the terminal (without a sound card,
// a screenful of "ALSA lib ... Unknown PCM default") unless it is given a
// handler. SDL opens the library at run time; this is the same copy, kept
// loaded so that the handler stays in place for SDL's later use.
void quiet_alsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
    set_handler(&ignore_alsa_error);
}
}  // namespace

SpeakerAudio::SpeakerAudio() {
  quiet_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  started_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = sample_rate_;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SpeakerAudio::fill;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    // Nothing to play on: SDL's audio would go on looking for devices.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
    return;
  }
  sample_rate_ = have.freq;
}

void SpeakerAudio::play(bool sound) {
  if (device_ == 0 || sound == playing_) return;
  playing_ = sound;
  SDL_PauseAudioDevice(device_, sound ? 0 : 1);
}

SpeakerAudio::~SpeakerAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
