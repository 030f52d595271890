// Realtek: the RTG3103 (model 6) runs on the SR1 halving; the others halve the dot clock with
// CR1A bit 4 and GR0B bit 0. CR19 bit 0 enables interlace, and the chip then needs the row
// offset doubled.

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint8_t kCrInterlace = 0x19;
constexpr std::uint8_t kCrClock = 0x1A;
constexpr std::uint8_t kGrClock = 0x0B;
constexpr std::uint16_t kRtg3103 = 6;

class Realtek final : public ChipsetUnit {
 public:
  std::uint16_t StandardClockingWord(std::uint16_t model) const override {
    return model == kRtg3103 ? clocking::k0109 : clocking::k0111;
  }

  void HalfClock(ChipIo& c) const override {
    c.AndOrCr(kCrClock, 0xFF, 0x10);
    c.AndOrGr(kGrClock, 0xFF, 0x01);
  }

  void Interlace(ChipIo& c, std::uint8_t, unsigned& lines, unsigned& offset) const override {
    const std::uint8_t v = c.Cr(kCrInterlace);
    if (v & 0x01) return;
    c.SetCr(kCrInterlace, v | 0x01);
    lines /= 2;
    offset *= 2;
  }
};

}  // namespace

const ChipsetUnit& RealtekUnit() {
  static const Realtek unit;
  return unit;
}

}  // namespace tvout
