// A VGA-compatible card with no extensions the probes know: a later chip whose CRTC has a
// writable scratch register at CR1F, which is what tells it apart from a Realtek. Detection
// leaves it at standard VGA. Its PCI function is a display controller of another vendor.

#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

class VgaProfile final : public ChipProfile {
 public:
  std::string Chipset() const override { return "vga"; }
  std::string Model() const override { return "generic"; }
  void Install(VirtualCard& card) override {
    card.Regs(Space::Crtc).Define(0x1F, 0x00);
    card.Pci().AddDevice(MakePciDevice(1, 0, 0x10DE, 0x0020, kClassVgaDisplay));
  }
};

}  // namespace

std::unique_ptr<ChipProfile> MakeVgaProfile(const std::string&) {
  return std::make_unique<VgaProfile>();
}

}  // namespace platform::vga
