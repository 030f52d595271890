#pragma once
// The front-end's own sounds and the system's wave volume. The cabinet makes only short tones
// (the beep and the operator's test tone), generated here as plain waveforms; the games' sound
// comes from the emulator, whose loudness follows the wave volume set here.
//
// A cabinet without a sound card is normal: the real implementations then stay silent and never
// report an error.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class Waveform { Sawtooth, Triangle, Sine, Square };

// One tone as the generator plays it. Levels are percentages per channel; the generator limits
// them to 0..100.
struct Tone {
  int frequencyHz = 0;
  Waveform waveform = Waveform::Sine;
  int durationMs = 0;
  int volumeLeft = 100;
  int volumeRight = 100;
  friend bool operator==(const Tone&, const Tone&) = default;
};

// Output format of the tone generator: interleaved stereo (left, right), signed 16 bits.
inline constexpr int kToneSampleRate = 44100;
inline constexpr int kToneChannels = 2;

// Number of stereo sample frames a tone lasts at the given rate.
std::int64_t ToneLengthFrames(const Tone& tone, int sampleRate = kToneSampleRate);

// Fills `out` (interleaved stereo, out.size() / 2 frames) with the tone's samples starting at
// sample frame `firstFrame`, so a stream can be produced in pieces without a phase jump. Frames
// past the tone's end are silence (0). Each waveform starts at phase 0 and spans -1..1 scaled by
// the channel's level: a level of 100 reaches +/-32767, a level of 0 is silence.
void GenerateTone(const Tone& tone, std::int64_t firstFrame, std::span<std::int16_t> out,
                  int sampleRate = kToneSampleRate);

class ToneGenerator {
 public:
  virtual ~ToneGenerator() = default;
  // Starts a tone and returns at once; a tone still sounding is cut off and replaced. Levels
  // outside 0..100 are limited. Main thread.
  virtual void Play(int frequencyHz, Waveform waveform, int durationMs, int volumeLeft,
                    int volumeRight) = 0;
  // Silences the tone in progress, if any. Main thread.
  virtual void Stop() = 0;
};

// The SDL audio implementation. When SDL has no usable audio device (no card, or the dummy
// driver refusing) it stays silent; Play and Stop still return normally.
class SdlToneGenerator final : public ToneGenerator {
 public:
  SdlToneGenerator();
  ~SdlToneGenerator() override;
  SdlToneGenerator(const SdlToneGenerator&) = delete;
  SdlToneGenerator& operator=(const SdlToneGenerator&) = delete;

  void Play(int frequencyHz, Waveform waveform, int durationMs, int volumeLeft,
            int volumeRight) override;
  void Stop() override;

  // True when an audio device was opened.
  bool HasDevice() const { return device_ != 0; }
  // Sample frames handed to the device and not yet played; 0 without a device.
  std::int64_t PendingFrames() const;

 private:
  bool subsystemStarted_ = false;
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID
  std::vector<std::int16_t> buffer_;
};

// Records the tones asked for, for component tests.
class RecordingToneGenerator final : public ToneGenerator {
 public:
  void Play(int frequencyHz, Waveform waveform, int durationMs, int volumeLeft,
            int volumeRight) override {
    played.push_back({frequencyHz, waveform, durationMs, volumeLeft, volumeRight});
  }
  void Stop() override { ++stops; }

  std::vector<Tone> played;
  int stops = 0;
};

// The system's wave-output volume, 16 bits per channel (0 silent, 65535 loudest).
class WaveVolume {
 public:
  virtual ~WaveVolume() = default;
  // Sets both channels; does nothing when there is no mixer to set. Main thread.
  virtual void Set(std::uint16_t left, std::uint16_t right) = 0;
};

// Maps a 16-bit volume onto a mixer element's range [min, max], rounding to nearest, so 0 gives
// min and 65535 gives max.
long ScaleWaveVolume(std::uint16_t value, long min, long max);

// The ALSA mixer of a card (default: the default card): its simple element "PCM", else
// "Master". Without the card or either element, Set does nothing.
std::unique_ptr<WaveVolume> CreateAlsaWaveVolume(const std::string& card = "default");

// Records the volumes set, for component tests.
class RecordingWaveVolume final : public WaveVolume {
 public:
  struct Setting {
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    friend bool operator==(const Setting&, const Setting&) = default;
  };
  void Set(std::uint16_t left, std::uint16_t right) override { settings.push_back({left, right}); }
  std::vector<Setting> settings;
};

}  // namespace platform
