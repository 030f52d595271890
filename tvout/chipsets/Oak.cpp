// Oak Technology: its own bank at 3DEh/3DFh. Register 0Dh bit 5 halves the dot clock, which
// also goes back to dot clock 0; register 14h bit 7 enables interlace with the half-line
// position in register 15h. Model 0 (the OTI037) uses the half-clock clocking and never
// interlaces.

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint16_t kOakIndex = 0x3DE;
constexpr std::uint8_t kOakClock = 0x0D;
constexpr std::uint8_t kOakInterlace = 0x14;
constexpr std::uint8_t kOakHalfLine = 0x15;

std::uint8_t OakRead(ChipIo& c, std::uint8_t i) {
  return c.io.ReadIndexed(kOakIndex, i);
}
void OakWrite(ChipIo& c, std::uint8_t i, std::uint8_t v) {
  c.io.WriteIndexed(kOakIndex, i, v);
}

class Oak final : public ChipsetUnit {
 public:
  std::uint16_t StandardClockingWord(std::uint16_t model) const override {
    return model == 0 ? clocking::k0111 : clocking::k0109;
  }

  void PreClock(ChipIo& c, std::uint16_t&) const override {
    OakWrite(c, kOakClock, OakRead(c, kOakClock) & 0xDF);
  }

  void HalfClock(ChipIo& c) const override {
    c.s.MiscShadow &= 0xF3;  // dot clock 0
    c.io.Out8(port::kMiscWrite, c.s.MiscShadow);
    OakWrite(c, kOakClock, OakRead(c, kOakClock) | 0x20);
  }

  void Interlace(ChipIo& c, std::uint8_t half, unsigned& lines, unsigned&) const override {
    if (c.s.Model == 0) return;
    const std::uint8_t v = OakRead(c, kOakInterlace);
    if (v & 0x80) return;
    OakWrite(c, kOakInterlace, v | 0x80);
    OakWrite(c, kOakHalfLine, half);
    lines /= 2;
  }
};

}  // namespace

const ChipsetUnit& OakUnit() {
  static const Oak unit;
  return unit;
}

}  // namespace tvout
