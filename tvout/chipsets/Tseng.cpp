// Tseng Labs: the key (03h at port 3BFh, A0h at the mode control port, CRTC + 4) opens the
// extensions. The ET4000 (model 4000) halves the dot clock with SR07 bit 0 and counts frame
// lines when interlaced (CR35 bit 7); the ET3000 halves with SR07 bit 6 and interlaces through
// CR25 bit 7, counting field lines. Interlace is switched on without looking at the enable bit.
// CR3F bit 7 is bit 8 of the row offset (never read back here).

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint16_t kKeyPort = 0x3BF;
constexpr std::uint8_t kSrAuxMode = 0x07;
constexpr std::uint8_t kCrEt3000Interlace = 0x25;
constexpr std::uint8_t kCrEt4000Interlace = 0x35;
constexpr std::uint8_t kCrClockControl = 0x31;
constexpr std::uint8_t kCrCompat6845 = 0x34;
constexpr std::uint8_t kCrOffsetHigh = 0x3F;
constexpr std::uint16_t kEt3000 = 3000;
constexpr std::uint16_t kEt4000 = 4000;

class Tseng final : public ChipsetUnit {
 public:
  void Unlock(ChipIo& c) const override {
    c.io.Out8(kKeyPort, 0x03);
    c.io.Out8(c.s.CrtcPort + port::kModeControlOffset, 0xA0);
  }

  std::uint16_t StandardClockingWord(std::uint16_t) const override { return clocking::k0111; }

  void PreClock(ChipIo& c, std::uint16_t&) const override {
    if (c.s.Model != kEt4000) return;
    c.SetSr(kSrAuxMode, static_cast<std::uint8_t>((c.Sr(kSrAuxMode) | 0x40) & 0xFE));
    c.AndOrCr(kCrClockControl, 0x9F);
    c.AndOrCr(kCrCompat6845, 0x7C);
  }

  void HalfClock(ChipIo& c) const override {
    if (c.s.Model == kEt4000) {
      c.AndOrSr(kSrAuxMode, 0xBF, 0x01);
    } else {
      c.AndOrSr(kSrAuxMode, 0xFF, 0x40);
    }
  }

  void WriteOffsetHigh(ChipIo& c, unsigned h) const override {
    c.AndOrCr(kCrOffsetHigh, 0x7F, h != 0 ? 0x80 : 0x00);
  }

  void Interlace(ChipIo& c, std::uint8_t, unsigned& lines, unsigned&) const override {
    const std::uint8_t r = c.s.Model == kEt3000 ? kCrEt3000Interlace : kCrEt4000Interlace;
    c.SetCr(r, static_cast<std::uint8_t>((c.Cr(r) | 0x80) & 0xF0));
    lines /= 2;
    if (c.s.Model != kEt3000) c.s.FrameCountInterlace = 1;
  }

  void InterlaceOff(ChipIo& c) const override {
    const std::uint8_t r = c.s.Model == kEt4000 ? kCrEt4000Interlace : kCrEt3000Interlace;
    c.AndOrCr(r, 0x7F);
  }
};

}  // namespace

const ChipsetUnit& TsengUnit() {
  static const Tseng unit;
  return unit;
}

}  // namespace tvout
