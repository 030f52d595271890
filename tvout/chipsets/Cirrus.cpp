// Cirrus Logic: SR06 = 12h opens the extensions. The chip halves the dot clock by programming
// video clock 3 (numerator SR0E, denominator SR1E) from the clock in use and switching to it;
// in 24-bit packed mode (SR07 pixel mode 04h) clock 3 gets fixed values instead, and in the
// clock-doubled 8-bit mode (02h) nothing is needed. CR1A bit 0 enables interlace with the
// half-line position in CR19; CR1B bit 4 is bit 8 of the row offset (never read back here).

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint8_t kSrKey = 0x06;
constexpr std::uint8_t kSrPixelMode = 0x07;
constexpr std::uint8_t kSrNumerator0 = 0x0B;
constexpr std::uint8_t kSrNumerator3 = 0x0E;
constexpr std::uint8_t kSrDenominator0 = 0x1B;
constexpr std::uint8_t kSrDenominator3 = 0x1E;
constexpr std::uint8_t kCrHalfLine = 0x19;
constexpr std::uint8_t kCrInterlace = 0x1A;
constexpr std::uint8_t kCrOverlay = 0x1B;

class Cirrus final : public ChipsetUnit {
 public:
  void Unlock(ChipIo& c) const override { c.SetSr(kSrKey, 0x12); }

  std::uint16_t StandardClockingWord(std::uint16_t) const override { return clocking::k0111; }

  void HalfClock(ChipIo& c) const override {
    const std::uint8_t mode = c.Sr(kSrPixelMode) & 0x06;
    if (mode == 0x02) return;
    if (mode == 0x04) {
      c.SetSr(kSrNumerator3, 0x71);
      c.SetSr(kSrDenominator3, 0x27);
    } else {
      const int clock = (c.s.MiscShadow >> 2) & 3;
      c.SetSr(kSrNumerator3, static_cast<std::uint8_t>(
                                 c.Sr(static_cast<std::uint8_t>(kSrNumerator0 + clock)) >> 1));
      c.SetSr(kSrDenominator3, c.Sr(static_cast<std::uint8_t>(kSrDenominator0 + clock)));
    }
    c.s.MiscShadow |= reg::kMiscClockSelect;  // clock 3
    c.io.Out8(port::kMiscWrite, c.s.MiscShadow);
  }

  void WriteOffsetHigh(ChipIo& c, unsigned h) const override {
    c.AndOrCr(kCrOverlay, 0xFF, static_cast<std::uint8_t>((h & 1) << 4));
  }

  void Interlace(ChipIo& c, std::uint8_t half, unsigned& lines, unsigned&) const override {
    const std::uint8_t v = c.Cr(kCrInterlace);
    if (v & 0x01) return;
    c.SetCr(kCrInterlace, v | 0x01);
    c.SetCr(kCrHalfLine, half);
    lines /= 2;
  }
};

}  // namespace

const ChipsetUnit& CirrusUnit() {
  static const Cirrus unit;
  return unit;
}

}  // namespace tvout
