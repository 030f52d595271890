// S3 chips (Vision, Trio, ViRGE). The chip id is CR30 (E0h/E1h families carry the model in
// CR2E). CR31..CR3F open only while CR38 holds 48h, CR40 and up while CR39 holds A0h or A5h,
// SR09 and up while SR08 holds 06h. Interlace is CR42 bit 5 with the half-line position in CR3C;
// the row offset has bits 9:8 in CR51 (bit 8 also in CR43 bit 2 on older parts); CR67 holds
// the colour mode; SR15 bit 4 divides the dot clock by two.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint8_t kCrChipId = 0x30;
constexpr std::uint8_t kCrRevision = 0x2E;
constexpr std::uint8_t kCrLock1 = 0x38;  // 48h opens CR31..CR3F
constexpr std::uint8_t kCrLock2 = 0x39;  // A0h/A5h open CR40 and up
constexpr std::uint8_t kCrInterlace = 0x42;
constexpr std::uint8_t kCr42Interlace = 0x20;
constexpr std::uint8_t kCrOffsetOld = 0x43;
constexpr std::uint8_t kCrOffsetHigh = 0x51;
constexpr std::uint8_t kCrColourMode = 0x67;
constexpr std::uint8_t kSrLock = 0x08;  // 06h opens SR09 and up
constexpr std::uint8_t kSrClockDivide = 0x15;
constexpr std::uint8_t kSr15HalfClock = 0x10;

struct S3Model {
  const char* name;
  std::uint8_t id;
  std::uint8_t revision;
  std::uint16_t pciDevice;
};
constexpr S3Model kModels[] = {
    {"vision864", 0xC0, 0x00, 0x88C0}, {"vision964", 0xD0, 0x00, 0x88D0},
    {"trio32", 0xE1, 0x10, 0x8810},    {"trio64", 0xE1, 0x11, 0x8811},
    {"trio3d", 0xE1, 0x13, 0x8904},    {"virge", 0xE1, 0x31, 0x5631},
    {"86c805", 0xA8, 0x00, 0x8880},
};

class S3Profile final : public ChipProfile {
 public:
  explicit S3Profile(const S3Model& m) : model_(m) {}
  std::string Chipset() const override { return "s3"; }
  std::string Model() const override { return model_.name; }

  void Install(VirtualCard& card) override {
    auto& cr = card.Regs(Space::Crtc);
    for (int i = 0x2D; i <= 0x6F; ++i) cr.Define(static_cast<std::uint8_t>(i), 0x00);
    cr.Define(0x2D, 0x88, 0);
    cr.Define(kCrRevision, model_.revision, 0);
    cr.Define(0x2F, 0x00, 0);
    cr.Define(kCrChipId, model_.id, 0);
    cr.Define(kCrLock1, 0x00);
    cr.Define(kCrLock2, 0x00);
    auto& sr = card.Regs(Space::Seq);
    for (int i = 0x08; i <= 0x1F; ++i) sr.Define(static_cast<std::uint8_t>(i), 0x00);
    card.Pci().AddDevice(MakePciDevice(0, 13, 0x5333, model_.pciDevice, kClassVgaDisplay));
  }

  bool WriteRegister(VirtualCard& card, Space s, std::uint8_t i, std::uint8_t) override {
    if (s == Space::Crtc) {
      const bool group1 = i >= 0x31 && i <= 0x3F && i != kCrLock1 && i != kCrLock2;
      if (group1 && card.Cr(kCrLock1) != 0x48) return true;  // locked: ignored
      const std::uint8_t lock2 = card.Cr(kCrLock2);
      if (i >= 0x40 && i <= 0x6F && lock2 != 0xA0 && lock2 != 0xA5) return true;
    }
    if (s == Space::Seq && i >= 0x09 && i <= 0x1F && card.Sr(kSrLock) != 0x06) return true;
    return false;
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& cr = card.Regs(Space::Crtc);
    const int h = t.rowOffset >> 8;
    cr.Set(kCrOffsetHigh, static_cast<std::uint8_t>((h & 3) << 4));
    cr.Set(kCrOffsetOld, static_cast<std::uint8_t>((h & 1) << 2));
    const bool interlaced = t.mode.scan == ScanKind::Interlaced;
    cr.Set(kCrInterlace, interlaced ? kCr42Interlace : 0x00);
    cr.Set(0x3C, interlaced ? static_cast<std::uint8_t>((t.hTotal / 8 - 5) / 2) : 0x00);
    cr.Set(0x3A, 0x05);
    cr.Set(0x3B, 0x00);
    cr.Set(0x5D, 0x00);
    cr.Set(0x5E, 0x00);
    std::uint8_t colour = 0x00;
    if (t.mode.scan != ScanKind::Text) {
      switch (t.mode.bpp) {
        case 15:
          colour = 0x30;
          break;
        case 16:
          colour = 0x50;
          break;
        case 24:
          colour = 0x70;
          break;
        case 32:
          colour = 0xD0;
          break;
        default:
          break;
      }
    }
    cr.Set(kCrColourMode, colour);
    card.Regs(Space::Seq).Set(kSrClockDivide, 0x00);
  }

  double DotClockHz(const VirtualCard& card) const override {
    const double base = ChipProfile::DotClockHz(card);
    return (card.Sr(kSrClockDivide) & kSr15HalfClock) ? base / 2 : base;
  }
  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Cr(kCrInterlace) & kCr42Interlace) ? Interlace::CountsFieldLines : Interlace::Off;
  }

 private:
  S3Model model_;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeS3Profile(const std::string& model) {
  for (const auto& m : kModels) {
    if (model == m.name) return std::make_unique<S3Profile>(m);
  }
  return std::make_unique<S3Profile>(kModels[0]);
}

}  // namespace platform::vga
