// Cirrus Logic GD54xx. SR06 is the extension key: 12h opens the extension registers and reads
// back 12h, anything else closes them and reads back 0Fh. CR27 is the chip id. The four video
// clocks VCLK0..3 each have a numerator (SR0B..SR0E, bits 6:0) and a denominator (SR1B..SR1E:
// bits 5:1 divider, bit 0 post-divide by two): f = 14.318 MHz x N / (D x (1 + P)). SR07 bits
// 2:1 give the pixel mode (3 clocks per pixel in 24-bit, 2 in 16-bit). CR1A bit 0 enables
// interlace with the half-line position in CR19; CR1B bit 4 is bit 8 of the row offset.

#include <cmath>

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint8_t kSrKey = 0x06;
constexpr std::uint8_t kKeyOpen = 0x12;
constexpr std::uint8_t kKeyClosedReads = 0x0F;
constexpr std::uint8_t kSrPixelMode = 0x07;
constexpr std::uint8_t kSrNumerator0 = 0x0B;
constexpr std::uint8_t kSrDenominator0 = 0x1B;
constexpr std::uint8_t kCrHalfLine = 0x19;
constexpr std::uint8_t kCrInterlace = 0x1A;
constexpr std::uint8_t kCrOverlay = 0x1B;
constexpr std::uint8_t kCrChipId = 0x27;

// Power-on video clocks: 25.2, 28.3, 41.2 and 36.1 MHz.
constexpr std::uint8_t kResetNumerators[4] = {0x4A, 0x5B, 0x45, 0x7E};
constexpr std::uint8_t kResetDenominators[4] = {0x2B, 0x2F, 0x30, 0x33};

class CirrusProfile final : public ChipProfile {
 public:
  std::string Chipset() const override { return "cirrus"; }
  std::string Model() const override { return "gd5434"; }

  void Install(VirtualCard& card) override {
    auto& sr = card.Regs(Space::Seq);
    for (int i = 0x07; i <= 0x1F; ++i) sr.Define(static_cast<std::uint8_t>(i), 0x00);
    for (int c = 0; c < 4; ++c) {
      sr.Set(static_cast<std::uint8_t>(kSrNumerator0 + c), kResetNumerators[c]);
      sr.Set(static_cast<std::uint8_t>(kSrDenominator0 + c), kResetDenominators[c]);
    }
    auto& cr = card.Regs(Space::Crtc);
    for (std::uint8_t i : {kCrHalfLine, kCrInterlace, kCrOverlay}) cr.Define(i, 0x00);
    cr.Define(kCrChipId, 0xA8, 0);
    card.Pci().AddDevice(MakePciDevice(0, 12, 0x1013, 0x00A8, kClassVgaDisplay));
  }

  bool ReadRegister(VirtualCard&, Space s, std::uint8_t i, std::uint8_t& v) override {
    if (s == Space::Seq && i == kSrKey) {
      v = open_ ? kKeyOpen : kKeyClosedReads;
      return true;
    }
    return false;
  }

  bool WriteRegister(VirtualCard&, Space s, std::uint8_t i, std::uint8_t v) override {
    if (s == Space::Seq && i == kSrKey) {
      open_ = v == kKeyOpen;
      return true;
    }
    // Closed extensions ignore writes.
    if (s == Space::Seq && i >= kSrPixelMode && !open_) return true;
    if (s == Space::Crtc && i >= kCrHalfLine && i <= kCrOverlay && !open_) return true;
    return false;
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& sr = card.Regs(Space::Seq);
    int clocksPerPixel = 1;
    std::uint8_t mode = 0x01;
    if (t.mode.scan != ScanKind::Text) {
      if (t.mode.bpp == 15 || t.mode.bpp == 16) mode = 0x07, clocksPerPixel = 2;
      if (t.mode.bpp == 24) mode = 0x05, clocksPerPixel = 3;
      if (t.mode.bpp == 32) mode = 0x09;
    } else {
      mode = 0x00;
    }
    sr.Set(kSrPixelMode, mode);
    for (int c = 0; c < 4; ++c) {
      sr.Set(static_cast<std::uint8_t>(kSrNumerator0 + c), kResetNumerators[c]);
      sr.Set(static_cast<std::uint8_t>(kSrDenominator0 + c), kResetDenominators[c]);
    }
    const int select = (card.Misc() >> 2) & 3;
    if (select == 3 || clocksPerPixel > 1) {
      SetVclk3(card, t.pixelClockHz * clocksPerPixel);
      card.SetMisc(static_cast<std::uint8_t>(card.Misc() | 0x0C));
    }
    auto& cr = card.Regs(Space::Crtc);
    const bool interlaced = t.mode.scan == ScanKind::Interlaced;
    cr.Set(kCrInterlace, interlaced ? 0x01 : 0x00);
    cr.Set(kCrHalfLine, interlaced ? static_cast<std::uint8_t>((t.hTotal / 8 - 5) / 2) : 0x00);
    cr.Set(kCrOverlay, static_cast<std::uint8_t>(((t.rowOffset >> 8) & 1) << 4));
    open_ = false;  // the driver closes the extensions behind it
  }

  double DotClockHz(const VirtualCard& card) const override {
    const int c = (card.Misc() >> 2) & 3;
    const int n = card.Sr(static_cast<std::uint8_t>(kSrNumerator0 + c)) & 0x7F;
    const std::uint8_t den = card.Sr(static_cast<std::uint8_t>(kSrDenominator0 + c));
    const int d = (den >> 1) & 0x1F;
    if (d == 0) return 0;
    const double f = kReferenceCrystalHz * n / (d * ((den & 1) ? 2 : 1));
    switch ((card.Sr(kSrPixelMode) >> 1) & 3) {
      case 2:
        return f / 3;
      case 3:
        return f / 2;
      default:
        return f;
    }
  }

  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Cr(kCrInterlace) & 0x01) ? Interlace::CountsFieldLines : Interlace::Off;
  }

 private:
  static void SetVclk3(VirtualCard& card, double hz) {
    int bestN = 0x7E, bestDen = 0x33;
    double bestErr = 1e18;
    for (int n = 1; n < 128; ++n) {
      for (int d = 1; d < 32; ++d) {
        for (int p = 0; p <= 1; ++p) {
          const double f = kReferenceCrystalHz * n / (d * (p + 1));
          if (std::fabs(f - hz) < bestErr)
            bestErr = std::fabs(f - hz), bestN = n, bestDen = d << 1 | p;
        }
      }
    }
    card.Regs(Space::Seq).Set(kSrNumerator0 + 3, static_cast<std::uint8_t>(bestN));
    card.Regs(Space::Seq).Set(kSrDenominator0 + 3, static_cast<std::uint8_t>(bestDen));
  }

  bool open_ = false;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeCirrusProfile(const std::string&) {
  return std::make_unique<CirrusProfile>();
}

}  // namespace platform::vga
