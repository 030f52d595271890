// Trident: the new register bank is selected by reading SR0B (writing it selects the old one);
// the 3D parts (model 243) want the key 92h in SR11 first. High-colour modes (CR38 bits 3:2)
// run on the clock synthesizer at ports 43C8h/43C9h, where the TV clock is programmed as a
// fixed word per colour depth; SR0D bit 1 halves the dot clock. CR1E bit 2 enables interlace;
// CR29 bits 5:4 are offset bits 9:8, writable while SR0E bit 7 is set.

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint8_t kSrChipId = 0x0B;
constexpr std::uint8_t kSrMode1 = 0x0D;
constexpr std::uint8_t kSrMode2 = 0x0E;
constexpr std::uint8_t kSrKey3D = 0x11;
constexpr std::uint8_t kCrInterlace = 0x1E;
constexpr std::uint8_t kCr1EInterlace = 0x04;
constexpr std::uint8_t kCrOffsetHigh = 0x29;
constexpr std::uint8_t kCrPixelDepth = 0x38;
constexpr std::uint8_t kGrMisc = 0x0F;
constexpr std::uint16_t kPllLow = 0x43C8;
constexpr std::uint16_t kPllHigh = 0x43C9;
constexpr std::uint16_t kPllHalve = 0x1000;
constexpr std::uint16_t kModel8800BR = 1;
constexpr std::uint16_t kModel9000i = 67;
constexpr std::uint16_t kModel3D = 243;

// Reading SR0B switches to the new bank.
void SelectNewBank(ChipIo& c) {
  c.SetSr(kSrChipId, 0x00);
  c.Sr(kSrChipId);
}

class Trident final : public ChipsetUnit {
 public:
  void Unlock(ChipIo& c) const override {
    if (c.s.Model == kModel3D) c.io.Out16(port::kSeq, 0x9211);  // SR11 := 92h
    SelectNewBank(c);
  }

  std::uint16_t StandardClockingWord(std::uint16_t) const override { return clocking::k0111; }

  void PreClock(ChipIo& c, std::uint16_t& word) const override {
    const std::uint8_t depth = c.Cr(kCrPixelDepth) & 0x0C;
    if (depth != 0) {
      word = static_cast<std::uint16_t>((word & 0x00FF) | 0x0200);  // clock select 2
      c.AndOrSr(kSrMode2, 0xFF, 0x80);
      std::uint16_t w = depth == 0x04 ? 0x0AD3 : depth == 0x08 ? 0x0757 : 0x04CF;
      if (word & clocking::kHalfDotClock) {
        w |= kPllHalve;
        word &= static_cast<std::uint16_t>(~clocking::kHalfDotClock);
      }
      c.io.Out8(kPllLow, static_cast<std::uint8_t>(w));
      c.io.Out8(kPllHigh, static_cast<std::uint8_t>(w >> 8));
    }
    if (c.s.Model == kModel8800BR) {
      c.AndOrSr(kSrMode1, 0xF8);
    } else {
      c.AndOrSr(kSrMode1, 0xB8);
      c.SetSr(kSrChipId, 0x00);  // old bank
      c.AndOrSr(kSrMode2, 0xEF);
      c.Sr(kSrChipId);  // new bank again
    }
  }

  void HalfClock(ChipIo& c) const override {
    if (c.s.Model < kModel9000i && (c.Gr(kGrMisc) & 0x08)) return;
    c.AndOrSr(kSrMode1, 0xFF, 0x02);
  }

  unsigned ReadOffsetHigh(ChipIo& c) const override { return (c.Cr(kCrOffsetHigh) & 0x30) >> 4; }

  void WriteOffsetHigh(ChipIo& c, unsigned h) const override {
    c.AndOrSr(kSrMode2, 0xFF, 0x80);
    c.AndOrCr(kCrOffsetHigh, 0xCF, static_cast<std::uint8_t>((h & 3) << 4));
    c.AndOrSr(kSrMode2, 0x7F);
  }

  void Interlace(ChipIo& c, std::uint8_t, unsigned& lines, unsigned& offset) const override {
    const std::uint8_t v = c.Cr(kCrInterlace);
    if (v & kCr1EInterlace) return;
    c.SetCr(kCrInterlace, v | kCr1EInterlace);
    lines /= 2;
    offset *= 2;
  }
};

}  // namespace

const ChipsetUnit& TridentUnit() {
  static const Trident unit;
  return unit;
}

}  // namespace tvout
