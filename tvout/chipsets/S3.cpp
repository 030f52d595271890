// S3: extension registers opened through SR08, CR38 and CR39; DCLK halved through SR15; the
// row offset's bits 9:8 in CR51 (older parts: bit 8 in CR43); interlace in CR42 with the
// half-line position in CR3C. Models 16, 17 and 49 (Trio32/64, ViRGE) use the half-clock
// clocking; in their 15/16-bit colour modes the pre-clock step moves to the half-clock words.
// The Vision parts (192..209) keep the SR1 halving in high-colour modes.

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint8_t kCrFifoStart = 0x3B;         // mirrors the horizontal total
constexpr std::uint8_t kCrInterlaceRetrace = 0x3C;  // half-line position
constexpr std::uint8_t kCrMiscControl = 0x3A;
constexpr std::uint8_t kCr3AKeepMask = 0xFB;
constexpr std::uint8_t kCrModeControl = 0x42;
constexpr std::uint8_t kCr42Interlace = 0x20;
constexpr std::uint8_t kCrExtMode = 0x43;
constexpr std::uint8_t kCrSystemExt = 0x51;
constexpr std::uint8_t kCrHOverflow = 0x5D;
constexpr std::uint8_t kCrVOverflow = 0x5E;
constexpr std::uint8_t kCrColourMode = 0x67;
constexpr std::uint8_t kSrClockControl = 0x15;

bool IsHalfClockModel(std::uint16_t m) {
  return m == 16 || m == 17 || m == 49;
}
bool IsVision(std::uint16_t m) {
  return m >= 192 && m <= 209;
}

class S3 final : public ChipsetUnit {
 public:
  void Unlock(ChipIo& c) const override {
    c.io.Out16(port::kSeq, 0x0608);    // SR08 := 06h
    c.io.Out16(c.s.CrtcPort, 0x4838);  // CR38 := 48h
    c.io.Out16(c.s.CrtcPort, 0xA539);  // CR39 := A5h
  }

  std::uint16_t StandardClockingWord(std::uint16_t model) const override {
    return (IsHalfClockModel(model) || model == 19) ? clocking::k0111 : clocking::k0109;
  }

  void PreClock(ChipIo& c, std::uint16_t& word) const override {
    const std::uint8_t colour = c.Cr(kCrColourMode) & 0xF0;
    const std::uint16_t model = c.s.Model;
    if (IsHalfClockModel(model) && (colour == 0x30 || colour == 0x50)) {
      switch (word) {
        case clocking::k0119:
          break;
        case clocking::k0101:
          word = clocking::k0111;
          break;
        case clocking::k0000:
          word = clocking::k0011;
          break;
        case clocking::k0009:
          word = clocking::k0019;
          break;
        default:
          word = clocking::k0119;
          break;
      }
    } else if (IsVision(model) && colour >= 0x30 && colour <= 0x50) {
      word = clocking::k0109;
    }
  }

  void HalfClock(ChipIo& c) const override {
    if (IsVision(c.s.Model)) return;
    c.AndOrSr(kSrClockControl, 0xCC, 0x10);
  }

  unsigned ReadOffsetHigh(ChipIo& c) const override {
    const unsigned h = (c.Cr(kCrSystemExt) & 0x30) >> 4;
    if (h != 0) return h;
    return (c.Cr(kCrExtMode) & 0x04) >> 2;
  }

  void WriteOffsetHigh(ChipIo& c, unsigned h) const override {
    c.AndOrCr(kCrSystemExt, 0xCF, static_cast<std::uint8_t>(h << 4));
    c.AndOrCr(kCrExtMode, 0xFB, static_cast<std::uint8_t>((h & 1) << 2));
  }

  void Interlace(ChipIo& c, std::uint8_t half, unsigned& lines, unsigned&) const override {
    const std::uint8_t mode = c.Cr(kCrModeControl);
    if (mode & kCr42Interlace) return;
    c.SetCr(kCrModeControl, mode | kCr42Interlace);
    c.SetCr(kCrInterlaceRetrace, half);
    c.SetCr(kCrVOverflow, 0x00);
    c.AndOrCr(kCrColourMode, 0xF3);
    lines /= 2;
  }

  void AfterHorizontalTotal(ChipIo& c) const override { c.SetCr(kCrFifoStart, c.s.HTotal); }
  void AfterHorizontalEnds(ChipIo& c) const override { c.AndOrCr(kCrHOverflow, 0xC0); }
  void AfterVSyncEnd(ChipIo& c) const override { c.AndOrCr(kCrMiscControl, kCr3AKeepMask); }
};

}  // namespace

const ChipsetUnit& S3Unit() {
  static const S3 unit;
  return unit;
}

}  // namespace tvout
