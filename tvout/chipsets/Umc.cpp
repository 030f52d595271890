// UMC: ACh at port 3BFh opens the extensions. SR09 bit 7 halves the dot clock (cleared before
// the clock is set, set again afterwards); CR2F bit 0 enables interlace.

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint16_t kKeyPort = 0x3BF;
constexpr std::uint8_t kSrExtMode = 0x07;
constexpr std::uint8_t kSrClock = 0x09;
constexpr std::uint8_t kCrInterlace = 0x2F;

class Umc final : public ChipsetUnit {
 public:
  void Unlock(ChipIo& c) const override { c.io.Out8(kKeyPort, 0xAC); }

  std::uint16_t StandardClockingWord(std::uint16_t) const override { return clocking::k0111; }

  void PreClock(ChipIo& c, std::uint16_t&) const override {
    c.AndOrSr(kSrExtMode, 0xFE);
    c.AndOrSr(kSrClock, 0x7F);
  }

  void HalfClock(ChipIo& c) const override { c.AndOrSr(kSrClock, 0xFF, 0x80); }

  void Interlace(ChipIo& c, std::uint8_t, unsigned& lines, unsigned& offset) const override {
    const std::uint8_t v = c.Cr(kCrInterlace);
    if (v & 0x01) return;
    c.SetCr(kCrInterlace, v | 0x01);
    lines /= 2;
    offset *= 2;
  }
};

}  // namespace

const ChipsetUnit& UmcUnit() {
  static const Umc unit;
  return unit;
}

}  // namespace tvout
