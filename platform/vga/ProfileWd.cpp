// Western Digital / Paradise WD90Cxx. GR09..GR0E (PR0..PR4) open while GR0F (PR5) bits 2:0
// read 101b; CR2A..CR3F open while CR29 (PR10) holds 85h in its bits 7 and 3:0. CR36/CR37 spell
// the chip ("30" for the WD90C30). CR2D bit 5 enables interlace with the half-line position in
// CR2C.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint8_t kGrLock = 0x0F;
constexpr std::uint8_t kCrLock = 0x29;
constexpr std::uint8_t kCrHalfLine = 0x2C;
constexpr std::uint8_t kCrInterlace = 0x2D;
constexpr std::uint8_t kCr2DInterlace = 0x20;

struct WdModel {
  const char* name;
  std::uint8_t id1, id2;
};
constexpr WdModel kModels[] = {
    {"wd90c30", '3', '0'},
    {"wd90c00", '0', '0'},
    {"wd90c31", '3', '1'},
};

class WdProfile final : public ChipProfile {
 public:
  explicit WdProfile(const WdModel& m) : model_(m) {}
  std::string Chipset() const override { return "wd"; }
  std::string Model() const override { return model_.name; }

  void Install(VirtualCard& card) override {
    auto& gr = card.Regs(Space::Gc);
    for (int i = 0x09; i <= 0x0F; ++i) gr.Define(static_cast<std::uint8_t>(i), 0x00);
    auto& cr = card.Regs(Space::Crtc);
    for (int i = 0x29; i <= 0x3F; ++i) cr.Define(static_cast<std::uint8_t>(i), 0x00);
    cr.Define(0x36, model_.id1, 0);
    cr.Define(0x37, model_.id2, 0);
  }

  bool WriteRegister(VirtualCard& card, Space s, std::uint8_t i, std::uint8_t) override {
    if (s == Space::Gc && i >= 0x09 && i <= 0x0E && (card.Gr(kGrLock) & 0x07) != 0x05) {
      return true;
    }
    if (s == Space::Crtc && i >= 0x2A && i <= 0x3F && (card.Cr(kCrLock) & 0x8F) != 0x85) {
      return true;
    }
    return false;
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& cr = card.Regs(Space::Crtc);
    const bool interlaced = t.mode.scan == ScanKind::Interlaced;
    const int half = (t.hTotal / 8 - 5) / 2;
    cr.Set(kCrInterlace,
           interlaced ? static_cast<std::uint8_t>(kCr2DInterlace | (half - 1)) : 0x00);
    cr.Set(kCrHalfLine, interlaced ? static_cast<std::uint8_t>(half) : 0x00);
    cr.Set(0x2E, 0x00);
    card.Regs(Space::Gc).Set(0x0C, 0x00);
    // The driver closes the paradise registers behind it.
    card.Regs(Space::Gc).Set(kGrLock, 0x00);
    cr.Set(kCrLock, 0x00);
  }

  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Cr(kCrInterlace) & kCr2DInterlace) ? Interlace::CountsFieldLines : Interlace::Off;
  }

 private:
  WdModel model_;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeWdProfile(const std::string& model) {
  for (const auto& m : kModels) {
    if (model == m.name) return std::make_unique<WdProfile>(m);
  }
  return std::make_unique<WdProfile>(kModels[0]);
}

}  // namespace platform::vga
