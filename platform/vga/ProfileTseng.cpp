// Tseng Labs ET3000/ET4000. The "key" (03h written to port 3BFh and A0h to the mode control
// port at CRTC + 4) opens the extended CRTC registers. Port 3CDh is the segment select (six
// bits on the ET3000). Only the ET4000 has CR33. Interlace: CR25 bit 7 on the ET3000 (the CRTC
// counts field lines), CR35 bit 7 on the ET4000 (it counts frame lines). The ET4000 halves the
// dot clock with SR07 bit 0, the ET3000 with SR07 bit 6. CR3F bit 7 is bit 8 of the row offset.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint16_t kHerculesCompat = 0x3BF;
constexpr std::uint16_t kSegmentSelect = 0x3CD;
constexpr std::uint8_t kCr25Interlace3000 = 0x25;
constexpr std::uint8_t kCr35Interlace4000 = 0x35;
constexpr std::uint8_t kInterlaceBit = 0x80;
constexpr std::uint8_t kCrOffsetHigh = 0x3F;
constexpr std::uint8_t kSrAuxMode = 0x07;

class TsengProfile final : public ChipProfile {
 public:
  explicit TsengProfile(bool et4000) : et4000_(et4000) {}
  std::string Chipset() const override { return "tseng"; }
  std::string Model() const override { return et4000_ ? "et4000" : "et3000"; }

  void Install(VirtualCard& card) override {
    card.DefinePort(kHerculesCompat, 0x00);
    card.DefinePort(0x3B8, 0x00);
    card.DefinePort(0x3D8, 0x00);
    card.DefinePort(kSegmentSelect, 0x00, et4000_ ? 0xFF : 0x3F);
    auto& cr = card.Regs(Space::Crtc);
    if (et4000_) {
      for (std::uint8_t i : {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x3F}) cr.Define(i, 0x00);
      cr.SetWritable(0x33, 0x0F);
    } else {
      cr.Define(kCr25Interlace3000, 0x00);
      cr.Define(0x23, 0x00);
      cr.Define(0x24, 0x00);
    }
    card.Regs(Space::Seq).Define(kSrAuxMode, 0x00);
  }

  bool WriteRegister(VirtualCard& card, Space s, std::uint8_t i, std::uint8_t) override {
    // The extended CRTC registers answer only with the key in place.
    if (s == Space::Crtc && i >= 0x23 && i <= 0x3F && !KeyOn(card)) return true;
    return false;
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& cr = card.Regs(Space::Crtc);
    const bool interlaced = t.mode.scan == ScanKind::Interlaced;
    if (et4000_) {
      cr.Set(kCr35Interlace4000, interlaced ? kInterlaceBit : 0x00);
      cr.Set(kCrOffsetHigh, (t.rowOffset >> 8) ? 0x80 : 0x00);
      cr.Set(0x31, 0x00);
      cr.Set(0x34, 0x00);
      card.Regs(Space::Seq).Set(kSrAuxMode, 0x88);
    } else {
      cr.Set(kCr25Interlace3000, interlaced ? kInterlaceBit : 0x00);
      card.Regs(Space::Seq).Set(kSrAuxMode, 0x00);
    }
  }
  bool InterlaceCountsFrames() const override { return et4000_; }

  double DotClockHz(const VirtualCard& card) const override {
    const double f = ChipProfile::DotClockHz(card);
    const std::uint8_t halfBit = et4000_ ? 0x01 : 0x40;
    return (card.Sr(kSrAuxMode) & halfBit) ? f / 2 : f;
  }
  Interlace InterlaceState(const VirtualCard& card) const override {
    if (et4000_) {
      return (card.Cr(kCr35Interlace4000) & kInterlaceBit) ? Interlace::CountsFrameLines
                                                           : Interlace::Off;
    }
    return (card.Cr(kCr25Interlace3000) & kInterlaceBit) ? Interlace::CountsFieldLines
                                                         : Interlace::Off;
  }

 private:
  static bool KeyOn(const VirtualCard& card) {
    const std::uint16_t modeControl = card.CrtcIndexPort() + 4;
    return card.Port(kHerculesCompat) == 0x03 && card.Port(modeControl) == 0xA0;
  }
  bool et4000_;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeTsengProfile(const std::string& model) {
  return std::make_unique<TsengProfile>(model != "et3000");
}

}  // namespace platform::vga
