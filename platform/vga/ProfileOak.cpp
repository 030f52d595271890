// Oak Technology OTI0x7 chips: their own register bank behind index port 3DEh and data port
// 3DFh. The OTI037/077 index register has five bits and reads back with the chip revision in
// bits 7:5; the OTI087 keeps a full index and has registers above 1Fh. Register 0Dh bit 5
// divides the dot clock by two, register 14h bit 7 enables interlace with the half-line
// position in register 15h.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint16_t kOakIndex = 0x3DE;
constexpr std::uint16_t kOakData = 0x3DF;
constexpr std::uint8_t kOakClock = 0x0D;
constexpr std::uint8_t kOak0DHalfClock = 0x20;
constexpr std::uint8_t kOakInterlace = 0x14;
constexpr std::uint8_t kOak14Interlace = 0x80;
constexpr std::uint8_t kOakHalfLine = 0x15;
constexpr std::uint8_t kOak087Extra = 0x23;

struct OakModel {
  const char* name;
  std::uint8_t revision;  // bits 7:5 of the index port on the five-bit-index chips
  bool fullIndex;
};
constexpr OakModel kModels[] = {
    {"oti087", 0, true},
    {"oti077", 5, false},
    {"oti037", 0, false},
};

class OakProfile final : public ChipProfile {
 public:
  explicit OakProfile(const OakModel& m) : model_(m) {}
  std::string Chipset() const override { return "oak"; }
  std::string Model() const override { return model_.name; }

  void Install(VirtualCard& card) override {
    auto& ext = card.Regs(Space::Ext);
    for (int i = 0x00; i <= 0x1F; ++i) ext.Define(static_cast<std::uint8_t>(i), 0x00);
    ext.Remove(0x03);  // no register at 03h (so 23h, which aliases it, does not answer)
    if (model_.fullIndex) ext.Define(kOak087Extra, 0x00, 0x1F);
  }

  bool ReadPort(VirtualCard& card, std::uint16_t port, std::uint8_t& v) override {
    if (port == kOakIndex) {
      v = model_.fullIndex ? index_ : static_cast<std::uint8_t>(model_.revision << 5 | index_);
      return true;
    }
    if (port == kOakData) {
      v = card.Regs(Space::Ext).Read(index_);
      return true;
    }
    return false;
  }

  bool WritePort(VirtualCard& card, std::uint16_t port, std::uint8_t v) override {
    if (port == kOakIndex) {
      index_ = model_.fullIndex ? v : static_cast<std::uint8_t>(v & 0x1F);
      return true;
    }
    if (port == kOakData) {
      card.Regs(Space::Ext).Write(index_, v);
      return true;
    }
    return false;
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    auto& ext = card.Regs(Space::Ext);
    ext.Set(kOakClock, 0x00);
    const bool interlaced = t.mode.scan == ScanKind::Interlaced;
    ext.Set(kOakInterlace, interlaced ? kOak14Interlace : 0x00);
    ext.Set(kOakHalfLine, interlaced ? static_cast<std::uint8_t>((t.hTotal / 8 - 5) / 2) : 0x00);
  }

  double DotClockHz(const VirtualCard& card) const override {
    const double f = ChipProfile::DotClockHz(card);
    return (card.Ext(kOakClock) & kOak0DHalfClock) ? f / 2 : f;
  }
  Interlace InterlaceState(const VirtualCard& card) const override {
    return (card.Ext(kOakInterlace) & kOak14Interlace) ? Interlace::CountsFieldLines
                                                       : Interlace::Off;
  }

 private:
  OakModel model_;
  std::uint8_t index_ = 0;
};

}  // namespace

std::unique_ptr<ChipProfile> MakeOakProfile(const std::string& model) {
  for (const auto& m : kModels) {
    if (model == m.name) return std::make_unique<OakProfile>(m);
  }
  return std::make_unique<OakProfile>(kModels[0]);
}

}  // namespace platform::vga
