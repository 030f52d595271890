// Trident chips. SR0B is the chip id: writing it selects the "old" register bank, reading it
// selects the "new" bank, where SR0D and SR0E are different registers and a write to SR0E
// stores bit 1 inverted (the chip's own identification quirk). The 8800BR predates the new bank.
// CR29 bits 5:4 hold bits 9:8 of the row offset and can be written only while SR0E (new) bit 7
// is set; on the 3D parts CR1E and CR29 also need the key 92h in SR11. CR1E bit 2 enables
// interlace, CR38 bits 3:2 give the colour depth, and clock select 2 runs the synthesizer whose
// word is written at ports 43C8h/43C9h: f = 14.318 MHz x (N + 8) / ((M + 2) x 2^K).
// SR0D (new) bit 1 divides the dot clock by two.

#include <cmath>

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint8_t kSrChipId = 0x0B;
constexpr std::uint8_t kSrMode1 = 0x0D;
constexpr std::uint8_t kSrMode2 = 0x0E;
constexpr std::uint8_t kSr0EInvertedBit = 0x02;
constexpr std::uint8_t kSr0EOffsetUnlock = 0x80;
constexpr std::uint8_t kSr0DHalfClock = 0x02;
constexpr std::uint8_t kSrKey3D = 0x11;
constexpr std::uint8_t kCrInterlace = 0x1E;
constexpr std::uint8_t kCr1EInterlace = 0x04;
constexpr std::uint8_t kCrOffsetHigh = 0x29;
constexpr std::uint8_t kCrPixelDepth = 0x38;
constexpr std::uint16_t kPllLow = 0x43C8;
constexpr std::uint16_t kPllHigh = 0x43C9;

struct TridentModel {
  const char* name;
  std::uint8_t id;
  bool newBank;             // has the old/new register banks and the inverted SR0E bit
  bool needsKey;            // 3D parts: CR1E and CR29 need SR11 = 92h
  std::uint16_t pciDevice;  // 0: an ISA card
};
constexpr TridentModel kModels[] = {
    {"9000i", 0x43, true, false, 0},
    {"8800br", 0x01, false, false, 0},
    {"3dimage", 0xF3, true, true, 0x9750},
    {"9440", 0xE3, true, false, 0x9440},
};

class TridentProfile final : public ChipProfile {
 public:
  explicit TridentProfile(const TridentModel& m) : model_(m) {}
  std::string Chipset() const override { return "trident"; }
  std::string Model() const override { return model_.name; }

  void Install(VirtualCard& card) override {
    auto& sr = card.Regs(Space::Seq);
    sr.Define(kSrChipId, model_.id, 0);
    for (std::uint8_t i : {0x0C, 0x0D, 0x0E, 0x0F}) sr.Define(i, 0x00);
    if (model_.needsKey) sr.Define(kSrKey3D, 0x00);
    auto& cr = card.Regs(Space::Crtc);
    for (std::uint8_t i : {0x1E, 0x1F, 0x20, 0x29, 0x2A, 0x38}) cr.Define(i, 0x00);
    card.Regs(Space::Gc).Define(0x0E, 0x00);
    card.Regs(Space::Gc).Define(0x0F, 0x00);
    card.DefinePort(kPllLow, 0x00);
    card.DefinePort(kPllHigh, 0x00);
    if (model_.pciDevice) {
      card.Pci().AddDevice(MakePciDevice(0, 12, 0x1023, model_.pciDevice, kClassVgaDisplay));
    }
  }

  bool ReadRegister(VirtualCard& card, Space s, std::uint8_t i, std::uint8_t& v) override {
    if (s != Space::Seq) return false;
    if (i == kSrChipId) {
      new_bank_ = model_.newBank;
      v = model_.id;
      return true;
    }
    if (new_bank_ && (i == kSrMode1 || i == kSrMode2)) {
      v = i == kSrMode1 ? new_0d_ : new_0e_;
      return true;
    }
    (void)card;
    return false;
  }

  bool WriteRegister(VirtualCard& card, Space s, std::uint8_t i, std::uint8_t v) override {
    if (s == Space::Seq) {
      if (i == kSrChipId) {
        new_bank_ = false;
        return true;
      }
      if (new_bank_ && i == kSrMode1) {
        new_0d_ = v;
        return true;
      }
      if (new_bank_ && i == kSrMode2) {
        new_0e_ = v ^ kSr0EInvertedBit;
        return true;
      }
      return false;
    }
    if (s == Space::Crtc) {
      const bool keyed = !model_.needsKey || card.Sr(kSrKey3D) == 0x92;
      if ((i == kCrInterlace || i == kCrOffsetHigh) && !keyed) return true;
      if (i == kCrOffsetHigh && !(Sr0ENew(card) & kSr0EOffsetUnlock)) return true;
    }
    return false;
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& cr = card.Regs(Space::Crtc);
    cr.Set(kCrOffsetHigh, static_cast<std::uint8_t>(((t.rowOffset >> 8) & 3) << 4));
    cr.Set(kCrInterlace, t.mode.scan == ScanKind::Interlaced ? kCr1EInterlace : 0x00);
    std::uint8_t depth = 0;
    if (t.mode.scan != ScanKind::Text) {
      if (t.mode.bpp == 15 || t.mode.bpp == 16) depth = 0x04;
      if (t.mode.bpp == 24) depth = 0x08;
      if (t.mode.bpp == 32) depth = 0x0C;
    }
    cr.Set(kCrPixelDepth, depth);
    new_0d_ = 0x00;
    new_0e_ = 0x00;
    card.Regs(Space::Seq).Set(kSrMode1, 0x00);
    // Any clock other than the two VGA crystals comes from the synthesizer on clock select 2,
    // running at the pixel rate times the clocks each pixel takes.
    const double target = t.pixelClockHz * ClocksPerPixel(depth);
    if (depth != 0 || (t.pixelClockHz != kVgaClock0Hz && t.pixelClockHz != kVgaClock1Hz)) {
      const std::uint16_t w = PllWordFor(target);
      card.SetPort(kPllLow, static_cast<std::uint8_t>(w));
      card.SetPort(kPllHigh, static_cast<std::uint8_t>(w >> 8));
      card.SetMisc(static_cast<std::uint8_t>((card.Misc() & 0xF3) | 2 << 2));
    }
  }

  double DotClockHz(const VirtualCard& card) const override {
    double f = ChipProfile::DotClockHz(card);
    if (((card.Misc() >> 2) & 3) == 2) {
      const std::uint16_t w =
          static_cast<std::uint16_t>(card.Port(kPllLow) | card.Port(kPllHigh) << 8);
      f = PllHz(w) / ClocksPerPixel(card.Cr(kCrPixelDepth) & 0x0C);
    }
    const std::uint8_t sr0d = model_.newBank ? new_0d_ : card.Sr(kSrMode1);
    return (sr0d & kSr0DHalfClock) ? f / 2 : f;
  }

  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Cr(kCrInterlace) & kCr1EInterlace) ? Interlace::CountsFieldLines : Interlace::Off;
  }

 private:
  std::uint8_t Sr0ENew(const VirtualCard& card) const {
    return model_.newBank ? new_0e_ : card.Sr(kSrMode2);
  }
  static int ClocksPerPixel(std::uint8_t depth) { return depth == 0 ? 1 : (depth >> 2) + 1; }
  static double PllHz(std::uint16_t w) {
    const int n = w & 0x7F, m = (w >> 7) & 0x1F, k = (w >> 12) & 1;
    return kReferenceCrystalHz * (n + 8) / ((m + 2) * (1 << k));
  }
  static std::uint16_t PllWordFor(double hz) {
    std::uint16_t best = 0;
    double bestErr = 1e18;
    for (int k = 0; k <= 1; ++k) {
      for (int m = 0; m < 32; ++m) {
        for (int n = 0; n < 128; ++n) {
          const auto w = static_cast<std::uint16_t>(n | m << 7 | k << 12);
          const double err = std::fabs(PllHz(w) - hz);
          if (err < bestErr) bestErr = err, best = w;
        }
      }
    }
    return best;
  }

  TridentModel model_;
  bool new_bank_ = false;
  std::uint8_t new_0d_ = 0, new_0e_ = 0;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeTridentProfile(const std::string& model) {
  for (const auto& m : kModels) {
    if (model == m.name) return std::make_unique<TridentProfile>(m);
  }
  return std::make_unique<TridentProfile>(kModels[0]);
}

}  // namespace platform::vga
