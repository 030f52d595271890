// Western Digital / Paradise: GR0F (PR5) bits 2:0 = 101b open PR0..PR4, CR29 (PR10) = 85h opens
// the CRTC extensions. The pre-clock step sets the WD90C3x clock bit in GR0C and the mode bits
// of CR2E. CR2D bit 5 enables interlace (with half - 1 in its low bits) and CR2C takes the
// half-line position.

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint8_t kGrLock = 0x0F;
constexpr std::uint8_t kGrMemory = 0x0C;
constexpr std::uint8_t kCrLock = 0x29;
constexpr std::uint8_t kCrHalfLine = 0x2C;
constexpr std::uint8_t kCrInterlace = 0x2D;
constexpr std::uint8_t kCr2DInterlace = 0x20;
constexpr std::uint8_t kCrMisc = 0x2E;
constexpr std::uint16_t kFirstC3xModel = 0x3330;  // "30": WD90C30 and later

class WesternDigital final : public ChipsetUnit {
 public:
  void Unlock(ChipIo& c) const override {
    c.io.ModifyIndexed(port::kGc, kGrLock, 0x17, 0x05);
    c.io.ModifyIndexed(c.s.CrtcPort, kCrLock, 0x8F, 0x85);
  }

  void PreClock(ChipIo& c, std::uint16_t&) const override {
    c.AndOrGr(kGrMemory, 0xFD, c.s.Model >= kFirstC3xModel ? 0x02 : 0x00);
    c.AndOrCr(kCrMisc, 0xEF, 0x01);
  }

  void Interlace(ChipIo& c, std::uint8_t half, unsigned& lines, unsigned&) const override {
    const std::uint8_t v = c.Cr(kCrInterlace);
    if (v & kCr2DInterlace) return;
    c.SetCr(kCrInterlace, static_cast<std::uint8_t>(v | kCr2DInterlace | (half - 1)));
    c.SetCr(kCrHalfLine, half);
    lines /= 2;
  }
};

}  // namespace

const ChipsetUnit& WesternDigitalUnit() {
  static const WesternDigital unit;
  return unit;
}

}  // namespace tvout
