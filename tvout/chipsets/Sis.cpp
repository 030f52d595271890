// SiS: SR05 = 86h opens the extensions. SR2A bit 7 halves the dot clock; SR06 bit 5 enables
// interlace; SR0E bits 3:0 are the row offset's high bits. The SiS300 (model 768) also keeps
// horizontal overflow bits in SR0C and vertical ones in SR0A.

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint8_t kSrKey = 0x05;
constexpr std::uint8_t kSrInterlace = 0x06;
constexpr std::uint8_t kSr06Interlace = 0x20;
constexpr std::uint8_t kSrVOverflow = 0x0A;
constexpr std::uint8_t kSrHOverflowSelect = 0x0B;
constexpr std::uint8_t kSrHOverflow = 0x0C;
constexpr std::uint8_t kSrOffsetHigh = 0x0E;
constexpr std::uint8_t kSrClock = 0x2A;
constexpr std::uint16_t kSis300 = 0x0300;

class Sis final : public ChipsetUnit {
 public:
  void Unlock(ChipIo& c) const override { c.SetSr(kSrKey, 0x86); }

  std::uint16_t StandardClockingWord(std::uint16_t model) const override {
    return model == kSis300 ? clocking::k0109 : clocking::k0111;
  }

  void HalfClock(ChipIo& c) const override { c.AndOrSr(kSrClock, 0xFF, 0x80); }

  unsigned ReadOffsetHigh(ChipIo& c) const override { return c.Sr(kSrOffsetHigh) & 0x0F; }
  void WriteOffsetHigh(ChipIo& c, unsigned h) const override {
    c.AndOrSr(kSrOffsetHigh, 0xF0, static_cast<std::uint8_t>(h));
  }

  void Interlace(ChipIo& c, std::uint8_t, unsigned& lines, unsigned& offset) const override {
    const std::uint8_t v = c.Sr(kSrInterlace);
    if (v & kSr06Interlace) return;
    c.SetSr(kSrInterlace, v | kSr06Interlace);
    lines /= 2;
    offset *= 2;
  }

  void AfterWriteHorizontal(ChipIo& c) const override {
    if (c.s.Model != kSis300) return;
    c.SetSr(kSrHOverflowSelect, 0x00);
    c.AndOrSr(
        kSrHOverflow, 0xF8,
        static_cast<std::uint8_t>(((c.s.HBlankEnd & 0xC0) >> 6) | ((c.s.HSyncEnd & 0x20) >> 3)));
  }

  void AfterWriteVertical(ChipIo& c) const override {
    if (c.s.Model != kSis300) return;
    c.SetSr(kSrVOverflow, static_cast<std::uint8_t>(((c.s.VBlankEnd >> 8) & 1) << 4 |
                                                    (c.s.VSyncEnd & 0x10) << 2));
  }
};

}  // namespace

const ChipsetUnit& SisUnit() {
  static const Sis unit;
  return unit;
}

}  // namespace tvout
