// Intel i740/i81x graphics, a PCI display controller of vendor 8086h. CR80 bit 0 opens the
// extended CRTC registers CR40..CR7F. CR41 holds the high byte of the row offset; CR70 bit 7
// enables interlace (the CRTC then counts the lines of a whole frame) with the half-line
// position in bits 6:0.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint8_t kCrOffsetHigh = 0x41;
constexpr std::uint8_t kCrInterlace = 0x70;
constexpr std::uint8_t kCr70Interlace = 0x80;
constexpr std::uint8_t kCrUnlock = 0x80;

class IntelProfile final : public ChipProfile {
 public:
  explicit IntelProfile(bool i740) : i740_(i740) {}
  std::string Chipset() const override { return "intel"; }
  std::string Model() const override { return i740_ ? "i740" : "i815"; }

  void Install(VirtualCard& card) override {
    auto& cr = card.Regs(Space::Crtc);
    for (int i = 0x40; i <= 0x7F; ++i) cr.Define(static_cast<std::uint8_t>(i), 0x00);
    cr.Define(kCrUnlock, 0x00);
    card.Pci().AddDevice(MakePciDevice(1, 0, 0x8086, i740_ ? 0x7800 : 0x1132, kClassVgaDisplay));
  }

  bool WriteRegister(VirtualCard& card, Space s, std::uint8_t i, std::uint8_t) override {
    return s == Space::Crtc && i >= 0x40 && i <= 0x7F && !(card.Cr(kCrUnlock) & 0x01);
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& cr = card.Regs(Space::Crtc);
    cr.Set(kCrOffsetHigh, static_cast<std::uint8_t>(t.rowOffset >> 8));
    const bool interlaced = t.mode.scan == ScanKind::Interlaced;
    cr.Set(kCrInterlace, interlaced
                             ? static_cast<std::uint8_t>(kCr70Interlace | ((t.hTotal / 8 - 5) / 2))
                             : 0x00);
    cr.Set(kCrUnlock, 0x00);
  }
  bool InterlaceCountsFrames() const override { return true; }

  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Cr(kCrInterlace) & kCr70Interlace) ? Interlace::CountsFrameLines : Interlace::Off;
  }

 private:
  bool i740_;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeIntelProfile(const std::string& model) {
  return std::make_unique<IntelProfile>(model != "i815");
}

}  // namespace platform::vga
