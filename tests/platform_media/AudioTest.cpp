// Tone samples (frequency, waveform shape, level, length, pieces), the SDL tone generator on the
// dummy driver and without any driver, and the wave volume without a sound card.

#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using platform::GenerateTone;
using platform::kToneSampleRate;
using platform::ScaleWaveVolume;
using platform::Tone;
using platform::ToneLengthFrames;
using platform::Waveform;

namespace {

std::vector<std::int16_t> Samples(const Tone& tone, int rate = kToneSampleRate) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(ToneLengthFrames(tone, rate)) * 2);
  GenerateTone(tone, 0, out, rate);
  return out;
}

// One channel of interleaved stereo.
std::vector<double> Channel(const std::vector<std::int16_t>& stereo, int which) {
  std::vector<double> c;
  for (std::size_t i = which; i < stereo.size(); i += 2) c.push_back(stereo[i]);
  return c;
}

int RisingZeroCrossings(const std::vector<double>& s) {
  int n = 0;
  for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0 && s[i] >= 0);
  return n;
}

double Peak(const std::vector<double>& s) {
  double p = 0;
  for (double v : s) p = std::max(p, std::abs(v));
  return p;
}

TEST(ToneSamples, FrequencyMatchesTheRequest) {
  struct Case {
    int hz;
    Waveform wave;
  };
  // The beep, the test tone and a few others.
  const Case cases[] = {{5000, Waveform::Sawtooth}, {3000, Waveform::Triangle},
                        {1000, Waveform::Sine},     {440, Waveform::Square},
                        {7919, Waveform::Sine},     {100, Waveform::Triangle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    const auto s = Samples({c.hz, c.wave, 1000, 100, 100});
    for (int ch : {0, 1}) {
      EXPECT_NEAR(RisingZeroCrossings(Channel(s, ch)), c.hz, 1);
    }
  }
}

// Shape seen through properties that tell the four waveforms apart, at 100 samples per period:
// the RMS relative to the peak, the jumps (one step larger than the peak) per period, and the
// share of samples that rise.
TEST(ToneSamples, WaveformShapes) {
  struct Case {
    Waveform wave;
    double rmsRatio;
    int jumpsPerPeriod;
    double risingShare;
  };
  const Case cases[] = {
      {Waveform::Sine, 1 / std::sqrt(2.0), 0, 0.5},
      {Waveform::Triangle, 1 / std::sqrt(3.0), 0, 0.5},
      {Waveform::Sawtooth, 1 / std::sqrt(3.0), 1, 0.99},
      {Waveform::Square, 1.0, 2, 0.0},
  };
  constexpr int kHz = 441;
  constexpr int kRate = kHz * 100;
  constexpr int kPeriods = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wave));
    const auto s = Channel(Samples({kHz, c.wave, 1000 * kPeriods / kHz + 1, 100, 100}, kRate), 0);
    const std::size_t n = 100 * kPeriods;
    ASSERT_GE(s.size(), n);
    const double peak = Peak(s);
    EXPECT_NEAR(peak, 32767, 2);
    double squares = 0;
    int jumps = 0, rising = 0;
    for (std::size_t i = 0; i < n; ++i) {
      squares += s[i] * s[i];
      if (i > 0) {
        jumps += std::abs(s[i] - s[i - 1]) > peak;
        rising += s[i] > s[i - 1];
      }
    }
    EXPECT_NEAR(std::sqrt(squares / n) / peak, c.rmsRatio, 0.01);
    EXPECT_NEAR(jumps, c.jumpsPerPeriod * kPeriods, 1);
    EXPECT_NEAR(static_cast<double>(rising) / (n - 1), c.risingShare, 0.02);
  }
}

TEST(ToneSamples, AmplitudeFollowsEachChannelsLevel) {
  struct Case {
    int left, right;
    double expectLeft, expectRight;  // percent actually used
  };
  const Case cases[] = {
      {100, 100, 100, 100}, {10, 10, 10, 10},     {30, 80, 30, 80}, {1, 0, 1, 0},
      {0, 0, 0, 0},         {120, 250, 100, 100}, {-5, 50, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "/" << c.right);
    // 441 Hz: 100 samples a period, so every waveform's peak falls on a sample.
    for (Waveform w : {Waveform::Sawtooth, Waveform::Triangle, Waveform::Sine}) {
      const auto s = Samples({441, w, 100, c.left, c.right});
      EXPECT_NEAR(Peak(Channel(s, 0)), c.expectLeft / 100 * 32767, 1.0);
      EXPECT_NEAR(Peak(Channel(s, 1)), c.expectRight / 100 * 32767, 1.0);
    }
  }
}

TEST(ToneSamples, SilentWhenThereIsNothingToPlay) {
  const Tone cases[] = {
      {5000, Waveform::Sawtooth, 100, 0, 0},
      {0, Waveform::Square, 100, 100, 100},
      {-300, Waveform::Sine, 100, 100, 100},
  };
  for (const Tone& t : cases) {
    std::vector<std::int16_t> out(2 * 4410, 1);
    GenerateTone(t, 0, out);
    for (std::int16_t v : out) ASSERT_EQ(v, 0);
  }
  EXPECT_EQ(ToneLengthFrames({5000, Waveform::Sine, 0, 100, 100}), 0);
}

TEST(ToneSamples, LengthFollowsDurationAndEndsInSilence) {
  const Tone beep{5000, Waveform::Sawtooth, 100, 100, 100};
  EXPECT_EQ(ToneLengthFrames(beep), 4410);
  EXPECT_EQ(ToneLengthFrames({3000, Waveform::Triangle, 500, 100, 100}), 22050);
  EXPECT_EQ(ToneLengthFrames(beep, 8000), 800);

  // Asked for more than the tone: the tone, then silence.
  std::vector<std::int16_t> out(2 * 6000);
  GenerateTone(beep, 0, out);
  const auto last = Peak(Channel({out.begin(), out.begin() + 2 * 4410}, 0));
  EXPECT_GT(last, 30000);
  for (std::size_t i = 2 * 4410; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

// A stream produced in pieces is the same as the tone in one piece: no phase jump at the seams.
TEST(ToneSamples, PiecesJoinWithoutASeam) {
  const Tone tone{3000, Waveform::Triangle, 500, 40, 70};
  const auto whole = Samples(tone);
  std::vector<std::int16_t> pieces(whole.size());
  std::size_t frame = 0;
  for (std::size_t piece : {1u, 999u, 1024u, 7u, 4096u, 20000u}) {
    const std::size_t n = std::min(piece, whole.size() / 2 - frame);
    GenerateTone(tone, static_cast<std::int64_t>(frame),
                 std::span<std::int16_t>(pieces).subspan(2 * frame, 2 * n));
    frame += n;
  }
  ASSERT_EQ(frame, whole.size() / 2);
  EXPECT_EQ(pieces, whole);
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (hadOld_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

TEST(SdlToneGenerator, QueuesTheWholeToneAndStopDropsIt) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  platform::SdlToneGenerator gen;
  ASSERT_TRUE(gen.HasDevice());
  gen.Play(3000, Waveform::Triangle, 500, 50, 50);
  // The dummy device may already have taken a little; never more than the tone.
  EXPECT_GT(gen.PendingFrames(), 22050 / 2);
  EXPECT_LE(gen.PendingFrames(), 22050);
  // A new tone replaces the one still queued.
  gen.Play(5000, Waveform::Sawtooth, 100, 10, 10);
  EXPECT_LE(gen.PendingFrames(), 4410);
  EXPECT_GT(gen.PendingFrames(), 0);
  gen.Stop();
  EXPECT_EQ(gen.PendingFrames(), 0);
}

TEST(SdlToneGenerator, WithoutAnAudioDriverStaysSilentWithoutFailing) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  platform::SdlToneGenerator gen;
  EXPECT_FALSE(gen.HasDevice());
  gen.Play(5000, Waveform::Sawtooth, 100, 100, 100);
  EXPECT_EQ(gen.PendingFrames(), 0);
  gen.Stop();
}

TEST(WaveVolume, ScalesSixteenBitsOntoTheMixerRange) {
  struct Case {
    std::uint16_t value;
    long min, max, expect;
  };
  const Case cases[] = {
      {0, 0, 100, 0},
      {65535, 0, 100, 100},
      {32768, 0, 100, 50},
      {20 * 256, 0, 255, 20},
      {255 * 256, 0, 65535, 65280},
      {0, -10239, 400, -10239},
      {65535, -10239, 400, 400},
      {100, 5, 5, 5},
      {100, 10, 0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleWaveVolume(c.value, c.min, c.max), c.expect)
        << c.value << " on " << c.min << ".." << c.max;
  }
}

// Cards that exist nowhere (the default card is left alone: a developer's machine may have one):
// setting the volume must simply do nothing.
TEST(WaveVolume, WithoutACardNothingHappens) {
  for (const char* card : {"hw:99", "no-such-card"}) {
    auto volume = platform::CreateAlsaWaveVolume(card);
    EXPECT_NO_THROW(volume->Set(20 * 256, 20 * 256)) << card;
    EXPECT_NO_THROW(volume->Set(0, 65535)) << card;
  }
}

}  // namespace
