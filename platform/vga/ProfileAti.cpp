// ATI Mach64/Rage, a PCI display controller of vendor 1002h. Besides the VGA core it has a
// 256-byte register block in I/O space (base from PCI register 14h) with its own CRTC: totals
// and display ends at 00h/08h, syncs at 04h/0Ch, pitch in bits 15:6 of the word at 16h,
// interlace at 1Ch bit 1, pixel width at 1Dh, display FIFO at 20h..27h, clock select at 90h and
// the clock synthesizer behind 91h (register number << 2, bit 1 = write enable) and 92h (data).
// Clock n runs at 14.318 MHz x factor x FB(07h + n) / (ref divider (02h) x 2^post(06h bits
// 2n+1:2n)), the factor being 2 while bit 3 of synthesizer register 0Bh is set. The video BIOS
// holds the reference frequency, reference divider and memory clock.

#include <cmath>

#include "platform/vga/AtiCard.h"
#include "platform/vga/ChipProfile.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

namespace {

constexpr std::uint8_t kClockSelect = 0x90;
constexpr std::uint8_t kPllAddress = 0x91;
constexpr std::uint8_t kPllData = 0x92;
constexpr std::uint8_t kPllWriteEnable = 0x02;
constexpr std::uint8_t kPllRefDiv = 0x02;
constexpr std::uint8_t kPllPostDiv = 0x06;
constexpr std::uint8_t kPllFeedback0 = 0x07;
constexpr std::uint8_t kPllExtControl = 0x0B;
constexpr std::uint8_t kPllFactorBit = 0x08;
constexpr std::uint8_t kInterlaceByte = 0x1C;
constexpr std::uint8_t kInterlaceBit = 0x02;
constexpr std::uint8_t kPixelWidthByte = 0x1D;

constexpr std::uint16_t kBiosRefFreq = 1432;
constexpr std::uint16_t kBiosRefDiv = 31;
constexpr std::uint16_t kBiosXclk = 6300;

void PutWord(std::vector<std::uint8_t>& image, std::size_t at, std::uint16_t v) {
  image.at(at) = static_cast<std::uint8_t>(v);
  image.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

class AtiProfile final : public ChipProfile {
 public:
  explicit AtiProfile(bool rage) : rage_(rage) {}
  std::string Chipset() const override { return "ati"; }
  std::string Model() const override { return rage_ ? "rage" : "mach64"; }

  void Install(VirtualCard& card) override {
    card.MapIoBlock(kAtiIoBase, 0x100);
    for (int i = 0; i < 0x40; ++i) card.Regs(Space::Ext).Define(static_cast<std::uint8_t>(i), 0);
    card.MapPhysical(kVideoBiosBase, MakeAtiBios(kBiosRefFreq, kBiosRefDiv, kBiosXclk));
    card.Pci().AddDevice(
        MakePciDevice(1, 0, 0x1002, rage_ ? 0x4755 : 0x4758, kClassVgaDisplay, kAtiBar14));
  }

  bool ReadPort(VirtualCard& card, std::uint16_t port, std::uint8_t& v) override {
    if (port != kAtiIoBase + kPllData) return false;
    v = card.Regs(Space::Ext).Get(static_cast<std::uint8_t>(card.IoByte(kPllAddress) >> 2));
    return true;
  }

  bool WritePort(VirtualCard& card, std::uint16_t port, std::uint8_t v) override {
    if (port != kAtiIoBase + kPllData) return false;
    const std::uint8_t address = card.IoByte(kPllAddress);
    if (address & kPllWriteEnable) {
      card.Regs(Space::Ext).Set(static_cast<std::uint8_t>(address >> 2), v);
    }
    card.SetIoByte(kPllData, v);
    return true;
  }

  void ProgramMode(VirtualCard& card, const ModeTiming& t) override {
    const int cw = t.charWidth;
    const int hd = t.hDisplay / cw, hss = t.hSyncStart / cw, hse = t.hSyncEnd / cw;
    const int ht = t.hTotal / cw;
    const bool interlaced = t.mode.scan == ScanKind::Interlaced;
    int vd = t.vDisplay, vss = t.vSyncStart, vse = t.vSyncEnd, vt = t.vTotal;
    if (interlaced) vd *= 2, vss *= 2, vse *= 2, vt = vt * 2 - 1;
    card.SetIoDword(0x00, static_cast<std::uint32_t>((hd - 1) << 16 | (ht - 1)));
    card.SetIoDword(0x04, static_cast<std::uint32_t>((((hse - hss) & 0x1F) | 0x20) << 16 | hss));
    card.SetIoDword(0x08, static_cast<std::uint32_t>((vd - 1) << 16 | (vt - 1)));
    card.SetIoDword(0x0C, static_cast<std::uint32_t>((((vse - vss) & 0x1F) | 0x20) << 16 | vss));
    const int pitch = t.mode.width / 8;
    card.SetIoByte(0x16, static_cast<std::uint8_t>((pitch << 6) & 0xC0));
    card.SetIoByte(0x17, static_cast<std::uint8_t>(pitch >> 2));
    card.SetIoByte(kInterlaceByte, interlaced ? kInterlaceBit : 0x00);
    std::uint8_t code = 2;
    switch (t.mode.bpp) {
      case 15:
        code = 3;
        break;
      case 16:
        code = 4;
        break;
      case 24:
        code = 5;
        break;
      case 32:
        code = 6;
        break;
      default:
        break;
    }
    card.SetIoByte(kPixelWidthByte, code);
    // The driver's display FIFO settings and memory configuration.
    card.SetIoDword(0x20, 0x00698123);
    card.SetIoDword(0x24, 0x01230045);
    card.SetIoByte(0xB1, 0x25);
    card.SetIoByte(0xB2, 0x03);
    card.SetIoByte(0xE4, 0x04);
    card.SetIoByte(kClockSelect, 0x03);

    auto& pll = card.Regs(Space::Ext);
    pll.Set(kPllRefDiv, kBiosRefDiv);
    pll.Set(0x05, 0x0B);
    pll.Set(kPllExtControl, kPllFactorBit);
    pll.Set(0x19, 0x0C);
    // Clock 3 at the mode's dot clock: the largest post divider that keeps FB within a byte.
    for (int n = 3; n >= 0; --n) {
      const double fb = t.pixelClockHz / (t.halveDotClock ? 2 : 1) * kBiosRefDiv * (1 << n) /
                        (2 * kReferenceCrystalHz);
      if (fb <= 255 || n == 0) {
        pll.Set(kPllFeedback0 + 3, static_cast<std::uint8_t>(std::lround(std::min(fb, 255.0))));
        pll.Set(kPllPostDiv, static_cast<std::uint8_t>((pll.Get(kPllPostDiv) & 0x3F) | n << 6));
        break;
      }
    }
  }
  bool InterlaceCountsFrames() const override { return true; }

  ScanRates Measure(const VirtualCard& card) const override {
    ScanRates s;
    const std::uint32_t h = card.IoDword(0x00), v = card.IoDword(0x08);
    const int ht = static_cast<int>(h & 0x1FF) + 1, hd = static_cast<int>((h >> 16) & 0xFF) + 1;
    const int vt = static_cast<int>(v & 0x7FF) + 1;
    int vd = static_cast<int>((v >> 16) & 0x7FF) + 1;
    const double clock = ClockHz(card);
    s.hfreqHz = clock / (ht * 8);
    s.visibleDots = hd * 8;
    s.interlaced = (card.IoByte(kInterlaceByte) & kInterlaceBit) != 0;
    const double fieldLines = s.interlaced ? vt / 2.0 : vt;
    if (s.interlaced) vd /= 2;
    s.vfreqHz = s.hfreqHz / fieldLines;
    s.visibleLines = vd;
    return s;
  }

 private:
  static double ClockHz(const VirtualCard& card) {
    const int n = card.IoByte(kClockSelect) & 3;
    const int post = 1 << ((card.Ext(kPllPostDiv) >> (2 * n)) & 3);
    const int fb = card.Ext(static_cast<std::uint8_t>(kPllFeedback0 + n));
    const int refDiv = card.Ext(kPllRefDiv);
    const int factor = (card.Ext(kPllExtControl) & kPllFactorBit) ? 2 : 1;
    if (refDiv == 0) return 0;
    return kReferenceCrystalHz * factor * fb / (refDiv * post);
  }
  bool rage_;
};

}  // namespace

std::vector<std::uint8_t> MakeAtiBios(std::uint16_t refFreq, std::uint16_t refDiv,
                                      std::uint16_t xclk) {
  std::vector<std::uint8_t> image(0x8000, 0);
  image[0] = 0x55;
  image[1] = 0xAA;
  image[2] = 0x40;  // 32 KiB
  constexpr std::uint16_t kPointerTable = 0x0100, kClockTable = 0x0200;
  PutWord(image, 0x48, kPointerTable);
  PutWord(image, kPointerTable + 0x10, kClockTable);
  PutWord(image, kClockTable + 0x08, refFreq);
  PutWord(image, kClockTable + 0x0A, refDiv);
  PutWord(image, kClockTable + 0x12, xclk);
  return image;
}

std::unique_ptr<ChipProfile> MakeAtiProfile(const std::string& model) {
  return std::make_unique<AtiProfile>(model != "mach64");
}

}  // namespace platform::vga
