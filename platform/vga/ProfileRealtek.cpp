// Realtek RTG31xx. None of the scratch registers other chips have (CR1F, ports 3D6h/3D7h)
// answers, which is how it is told apart. CR1A reads 00h on the RTG3103 after a mode set; its
// bit 4 divides the dot clock by two. CR19 bit 0 enables interlace.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint8_t kCrInterlace = 0x19;
constexpr std::uint8_t kCrClock = 0x1A;
constexpr std::uint8_t kCr1AHalfClock = 0x10;

class RealtekProfile final : public ChipProfile {
 public:
  explicit RealtekProfile(bool rtg3103) : rtg3103_(rtg3103) {}
  std::string Chipset() const override { return "realtek"; }
  std::string Model() const override { return rtg3103_ ? "rtg3103" : "rtg3106"; }

  void Install(VirtualCard& card) override {
    auto& cr = card.Regs(Space::Crtc);
    cr.Define(kCrInterlace, 0x00);
    cr.Define(kCrClock, 0x00);
    card.Regs(Space::Gc).Define(0x0B, 0x00);
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& cr = card.Regs(Space::Crtc);
    cr.Set(kCrInterlace, t.mode.scan == ScanKind::Interlaced ? 0x01 : 0x00);
    cr.Set(kCrClock, rtg3103_ ? 0x00 : 0x20);
    card.Regs(Space::Gc).Set(0x0B, 0x00);
  }

  double DotClockHz(const VirtualCard& card) const override {
    const double f = ChipProfile::DotClockHz(card);
    return (card.Cr(kCrClock) & kCr1AHalfClock) ? f / 2 : f;
  }
  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Cr(kCrInterlace) & 0x01) ? Interlace::CountsFieldLines : Interlace::Off;
  }

 private:
  bool rtg3103_;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeRealtekProfile(const std::string& model) {
  return std::make_unique<RealtekProfile>(model != "rtg3106");
}

}  // namespace platform::vga
