// Tones through SDL's queued audio and the wave volume through the ALSA mixer. A tone is short
// (at most a few hundred milliseconds), so Play renders it whole and queues it: no callback
// thread shares state with the main thread, and Stop simply drops what is still queued.

#include "platform/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>

#include <SDL.h>
#include <alsa/asoundlib.h>

namespace platform {

namespace {

constexpr double kFullScale = 32767.0;

int LimitLevel(int level) {
  return std::clamp(level, 0, 100);
}

// The waveform's value at phase p (0 <= p < 1), in -1..1, starting at 0 (square: at +1) and
// rising first, so a tone begins without a jump.
double WaveValue(Waveform waveform, double p) {
  switch (waveform) {
    case Waveform::Sine:
      return std::sin(2.0 * std::numbers::pi * p);
    case Waveform::Square:
      return p < 0.5 ? 1.0 : -1.0;
    case Waveform::Triangle:
      if (p < 0.25) return 4.0 * p;
      if (p < 0.75) return 2.0 - 4.0 * p;
      return 4.0 * p - 4.0;
    case Waveform::Sawtooth:
      return p < 0.5 ? 2.0 * p : 2.0 * p - 2.0;
  }
  return 0.0;
}

}  // namespace

std::int64_t ToneLengthFrames(const Tone& tone, int sampleRate) {
  if (tone.durationMs <= 0 || sampleRate <= 0) return 0;
  return static_cast<std::int64_t>(tone.durationMs) * sampleRate / 1000;
}

void GenerateTone(const Tone& tone, std::int64_t firstFrame, std::span<std::int16_t> out,
                  int sampleRate) {
  const std::int64_t total = tone.frequencyHz > 0 ? ToneLengthFrames(tone, sampleRate) : 0;
  const double left = LimitLevel(tone.volumeLeft) / 100.0 * kFullScale;
  const double right = LimitLevel(tone.volumeRight) / 100.0 * kFullScale;
  const std::size_t frames = out.size() / kToneChannels;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int64_t n = firstFrame + static_cast<std::int64_t>(i);
    double v = 0.0;
    if (n >= 0 && n < total) {
      // Phase from integers, so it does not drift over a long tone.
      const std::int64_t cycles = n * tone.frequencyHz;
      v = WaveValue(tone.waveform, static_cast<double>(cycles % sampleRate) / sampleRate);
    }
    out[2 * i] = static_cast<std::int16_t>(std::lround(v * left));
    out[2 * i + 1] = static_cast<std::int16_t>(std::lround(v * right));
  }
}

// --- SdlToneGenerator ------------------------------------------------------------------------

SdlToneGenerator::SdlToneGenerator() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // No audio driver at all: the cabinet works without its beep.
    std::fprintf(stderr, "ludrix: no sound, the tones stay silent (%s)\n", SDL_GetError());
    return;
  }
  subsystemStarted_ = true;
  SDL_AudioSpec want{};
  want.freq = kToneSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = kToneChannels;
  want.samples = 1024;
  want.callback = nullptr;  // queued audio
  // No changes allowed: SDL converts our format to the device's if they differ.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "ludrix: no sound device, the tones stay silent (%s)\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlToneGenerator::~SdlToneGenerator() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlToneGenerator::Play(int frequencyHz, Waveform waveform, int durationMs, int volumeLeft,
                            int volumeRight) {
  if (device_ == 0) return;
  const Tone tone{frequencyHz, waveform, durationMs, volumeLeft, volumeRight};
  buffer_.resize(static_cast<std::size_t>(ToneLengthFrames(tone)) * kToneChannels);
  GenerateTone(tone, 0, buffer_);
  SDL_ClearQueuedAudio(device_);
  if (buffer_.empty()) return;
  if (SDL_QueueAudio(device_, buffer_.data(),
                     static_cast<Uint32>(buffer_.size() * sizeof(std::int16_t))) != 0) {
    // A device that went away mid-run only loses this beep.
    std::fprintf(stderr, "ludrix: tone not played (%s)\n", SDL_GetError());
  }
}

void SdlToneGenerator::Stop() {
  if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

std::int64_t SdlToneGenerator::PendingFrames() const {
  if (device_ == 0) return 0;
  return SDL_GetQueuedAudioSize(device_) / (kToneChannels * sizeof(std::int16_t));
}

// --- wave volume -----------------------------------------------------------------------------

long ScaleWaveVolume(std::uint16_t value, long min, long max) {
  if (max <= min) return min;
  const std::int64_t span = static_cast<std::int64_t>(max) - min;
  return min + static_cast<long>((span * value + 32767) / 65535);
}

namespace {

// ALSA prints every failed lookup (no card, no control) to standard error; a cabinet without a
// sound card is a normal set-up, not something to report on every volume change.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

struct MixerCloser {
  void operator()(snd_mixer_t* m) const { snd_mixer_close(m); }
};

snd_mixer_elem_t* FindPlaybackElement(snd_mixer_t* mixer, const char* name) {
  snd_mixer_selem_id_t* id = nullptr;
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_selem_id_set_name(id, name);
  snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer, id);
  if (elem != nullptr && snd_mixer_selem_has_playback_volume(elem)) return elem;
  return nullptr;
}

class AlsaWaveVolume final : public WaveVolume {
 public:
  explicit AlsaWaveVolume(std::string card) : card_(std::move(card)) {}

  // Opens the mixer for each change: changes are rare (start-up, leaving the test menu), and a
  // card that appears or goes away between them is then handled without any state kept.
  void Set(std::uint16_t left, std::uint16_t right) override {
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0) return;
    std::unique_ptr<snd_mixer_t, MixerCloser> mixer(raw);
    // Any failure below means no mixer to set: the volume is left alone.
    if (snd_mixer_attach(raw, card_.c_str()) < 0) return;
    if (snd_mixer_selem_register(raw, nullptr, nullptr) < 0) return;
    if (snd_mixer_load(raw) < 0) return;
    snd_mixer_elem_t* elem = FindPlaybackElement(raw, "PCM");
    if (elem == nullptr) elem = FindPlaybackElement(raw, "Master");
    if (elem == nullptr) return;
    long min = 0;
    long max = 0;
    if (snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0) return;
    if (snd_mixer_selem_is_playback_mono(elem) ||
        snd_mixer_selem_has_playback_volume_joined(elem)) {
      const auto both = static_cast<std::uint16_t>((left + right) / 2);
      snd_mixer_selem_set_playback_volume_all(elem, ScaleWaveVolume(both, min, max));
      return;
    }
    snd_mixer_selem_set_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT,
                                        ScaleWaveVolume(left, min, max));
    snd_mixer_selem_set_playback_volume(elem, SND_MIXER_SCHN_FRONT_RIGHT,
                                        ScaleWaveVolume(right, min, max));
  }

 private:
  std::string card_;
};

}  // namespace

std::unique_ptr<WaveVolume> CreateAlsaWaveVolume(const std::string& card) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(QuietAlsaErrors); });
  return std::make_unique<AlsaWaveVolume>(card);
}

}  // namespace platform
