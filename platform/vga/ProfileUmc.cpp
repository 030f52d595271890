// UMC 85C408. ACh written to port 3BFh opens the extension registers (SR06 and up, CR2F);
// otherwise they ignore writes. SR09 bit 7 divides the dot clock by two, CR2F bit 0 enables
// interlace.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

// Install defines this port, and WriteRegister compares its current value with ACh on each write,
// so the lock follows the last byte written to 3BFh.
constexpr std::uint16_t kKeyPort = 0x3BF;
constexpr std::uint8_t kKeyOpen = 0xAC;
constexpr std::uint8_t kSrClock = 0x09;
constexpr std::uint8_t kSr09HalfClock = 0x80;
constexpr std::uint8_t kCrInterlace = 0x2F;

class UmcProfile final : public ChipProfile {
 public:
  std::string Chipset() const override { return "umc"; }
  std::string Model() const override { return "um85c408"; }

  void Install(VirtualCard& card) override {
    card.DefinePort(kKeyPort, 0x00);
    auto& sr = card.Regs(Space::Seq);
    for (int i = 0x06; i <= 0x0F; ++i) sr.Define(static_cast<std::uint8_t>(i), 0x00);
    card.Regs(Space::Crtc).Define(kCrInterlace, 0x00);
  }

  // Returning true drops the write and leaves the register unchanged; false lets the card apply
  // it, so SR06..SR0F and CR2F change only while 3BFh holds ACh.
  bool WriteRegister(VirtualCard& card, Space s, std::uint8_t i, std::uint8_t) override {
    const bool open = card.Port(kKeyPort) == kKeyOpen;
    if (s == Space::Seq && i >= 0x06 && i <= 0x0F && !open) return true;
    if (s == Space::Crtc && i == kCrInterlace && !open) return true;
    return false;
  }

  // Set is raw access, so a mode set programs these registers whether or not the key is open.
  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    card.Regs(Space::Seq).Set(0x07, 0x01);
    card.Regs(Space::Seq).Set(kSrClock, 0x00);
    card.Regs(Space::Crtc).Set(kCrInterlace, t.mode.scan == ScanKind::Interlaced ? 0x01 : 0x00);
  }

  // Only SR09 bit 7 counts: a base of 28 MHz with SR09 at 80h gives 14 MHz. ProgramMode clears
  // SR09, so halving needs a later write with the key open.
  double DotClockHz(const VirtualCard& card) const override {
    const double f = ChipProfile::DotClockHz(card);
    return (card.Sr(kSrClock) & kSr09HalfClock) ? f / 2 : f;
  }
  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Cr(kCrInterlace) & 0x01) ? Interlace::CountsFieldLines : Interlace::Off;
  }
};

}  // namespace

// The model name is ignored; every request gets the same single chip.
std::unique_ptr<ChipProfile> MakeUmcProfile(const std::string&) {
  return std::make_unique<UmcProfile>();
}

}  // namespace platform::vga
