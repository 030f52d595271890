// Intel: CR80 bits 1:0 open the extended CRTC registers; CR41 is the row offset's high byte.
// Interlace is CR70 bit 7 with the half-line position in the low bits, and its CRTC then counts
// the lines of a whole frame, so the engine doubles its vertical values even when the bit was
// already set.

#include "tvout/Chipset.h"

namespace tvout {

namespace {

constexpr std::uint8_t kCrOffsetHigh = 0x41;
constexpr std::uint8_t kCrInterlace = 0x70;
constexpr std::uint8_t kCr70Interlace = 0x80;
constexpr std::uint8_t kCrIoControl = 0x80;

class Intel final : public ChipsetUnit {
 public:
  void Unlock(ChipIo& c) const override { c.AndOrCr(kCrIoControl, 0xFF, 0x03); }

  unsigned ReadOffsetHigh(ChipIo& c) const override { return c.Cr(kCrOffsetHigh); }
  void WriteOffsetHigh(ChipIo& c, unsigned h) const override {
    c.SetCr(kCrOffsetHigh, static_cast<std::uint8_t>(h));
  }

  void Interlace(ChipIo& c, std::uint8_t half, unsigned& lines, unsigned& offset) const override {
    c.s.FrameCountInterlace = 1;
    const std::uint8_t v = c.Cr(kCrInterlace);
    if (v & kCr70Interlace) return;
    c.SetCr(kCrInterlace, static_cast<std::uint8_t>(v | kCr70Interlace | half));
    lines /= 2;
    offset *= 2;
  }
};

}  // namespace

const ChipsetUnit& IntelUnit() {
  static const Intel unit;
  return unit;
}

}  // namespace tvout
