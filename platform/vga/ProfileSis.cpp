// SiS 6326 / 300 family, a PCI display controller of vendor 1039h. 86h written to SR05 opens the
// extended sequencer registers (SR05 then reads A1h, else 21h). SR06 bit 5 enables interlace,
// SR0E bits 3:0 are the high bits of the row offset, SR2A bit 7 divides the dot clock by two;
// the SiS300 keeps horizontal overflow bits in SR0C and vertical ones in SR0A.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint8_t kSrKey = 0x05;
constexpr std::uint8_t kSrInterlace = 0x06;
constexpr std::uint8_t kSr06Interlace = 0x20;
constexpr std::uint8_t kSrOffsetHigh = 0x0E;
constexpr std::uint8_t kSrClock = 0x2A;
constexpr std::uint8_t kSr2AHalfClock = 0x80;

struct SisModel {
  const char* name;
  std::uint16_t pciDevice;
};
constexpr SisModel kModels[] = {{"6326", 0x6326}, {"300", 0x0300}, {"6300", 0x6300}};

class SisProfile final : public ChipProfile {
 public:
  explicit SisProfile(const SisModel& m) : model_(m) {}
  std::string Chipset() const override { return "sis"; }
  std::string Model() const override { return model_.name; }

  void Install(VirtualCard& card) override {
    auto& sr = card.Regs(Space::Seq);
    for (int i = 0x06; i <= 0x3F; ++i) sr.Define(static_cast<std::uint8_t>(i), 0x00);
    card.Pci().AddDevice(MakePciDevice(1, 0, 0x1039, model_.pciDevice, kClassVgaDisplay));
  }

  bool ReadRegister(VirtualCard&, Space s, std::uint8_t i, std::uint8_t& v) override {
    if (s == Space::Seq && i == kSrKey) {
      v = open_ ? 0xA1 : 0x21;
      return true;
    }
    return false;
  }

  bool WriteRegister(VirtualCard&, Space s, std::uint8_t i, std::uint8_t v) override {
    if (s != Space::Seq) return false;
    if (i == kSrKey) {
      open_ = v == 0x86;
      return true;
    }
    return i >= 0x06 && i <= 0x3F && !open_;  // closed: ignored
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& sr = card.Regs(Space::Seq);
    sr.Set(kSrInterlace, t.mode.scan == ScanKind::Interlaced ? kSr06Interlace : 0x00);
    sr.Set(kSrOffsetHigh, static_cast<std::uint8_t>((t.rowOffset >> 8) & 0x0F));
    sr.Set(kSrClock, 0x00);
    sr.Set(0x0A, 0x00);
    sr.Set(0x0B, 0x00);
    sr.Set(0x0C, 0x00);
    open_ = false;
  }

  double DotClockHz(const VirtualCard& card) const override {
    const double f = ChipProfile::DotClockHz(card);
    return (card.Sr(kSrClock) & kSr2AHalfClock) ? f / 2 : f;
  }
  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Sr(kSrInterlace) & kSr06Interlace) ? Interlace::CountsFieldLines : Interlace::Off;
  }

 private:
  SisModel model_;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeSisProfile(const std::string& model) {
  for (const auto& m : kModels) {
    if (model == m.name) return std::make_unique<SisProfile>(m);
  }
  return std::make_unique<SisProfile>(kModels[0]);
}

}  // namespace platform::vga
