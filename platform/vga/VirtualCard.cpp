/*
 * Simulates a VGA card's port and memory interface on four standard register files plus a chip
 * profile. A port access is offered first to the profile, then to the VGA core (CRTC, sequencer,
 * graphics and attribute controllers, misc and status), then to the PCI bus, the mapped I/O block
 * and the plain chip ports; anything left reads 0xFF. Port writes to indexed registers pass
 * through WriteIndexedSpace with its profile hooks and CRTC protection. The display-driver code
 * writes the files directly with Set. Nothing answers until InitializeWinIo opens access.
 */
#include "platform/vga/VirtualCard.h"

#include <stdexcept>

namespace platform::vga {

namespace {

constexpr std::uint16_t kAttrPort = 0x3C0;
constexpr std::uint16_t kAttrReadPort = 0x3C1;
constexpr std::uint16_t kMiscWrite = 0x3C2;  // input status 0 when read
constexpr std::uint16_t kSeqIndex = 0x3C4;
constexpr std::uint16_t kSeqData = 0x3C5;
constexpr std::uint16_t kFeatureRead = 0x3CA;
constexpr std::uint16_t kMiscRead = 0x3CC;
constexpr std::uint16_t kGcIndex = 0x3CE;
constexpr std::uint16_t kGcData = 0x3CF;
constexpr std::uint8_t kCr11Protect = 0x80;
constexpr std::uint8_t kCr7LineCompare8 = 0x10;  // the one CR7 bit the protection leaves open
constexpr std::uint8_t kAttrIndexMask = 0x1F;

int Bit(int value, int bit) {
  return (value >> bit) & 1;
}

}  // namespace

VirtualCard::VirtualCard(std::unique_ptr<ChipProfile> profile) : profile_(std::move(profile)) {
  // The standard register set of every VGA.
  for (std::uint8_t i = 0; i <= 0x04; ++i) Regs(Space::Seq).Define(i, 0);
  for (std::uint8_t i = 0; i <= 0x18; ++i) Regs(Space::Crtc).Define(i, 0);
  for (std::uint8_t i = 0; i <= 0x08; ++i) Regs(Space::Gc).Define(i, 0);
  for (std::uint8_t i = 0; i <= 0x14; ++i) Regs(Space::Attr).Define(i, 0);
  pci_.SetMechanism(PciMechanism::One);
  // A host bridge in slot 0, as on every PCI machine.
  pci_.AddDevice(MakePciDevice(0, 0, 0x8086, 0x1237, kClassHostBridge));
  // The profile installs after the standard registers exist so it can add to them. It must install
  // before the first SetDisplayMode, which calls its ProgramMode.
  profile_->Install(*this);
  SetDisplayMode(DisplayMode{});
}

bool VirtualCard::InitializeWinIo() {
  // While access is denied, open_ stays false, so every port read answers 0xFF and every write is
  // dropped.
  if (deny_access_) return false;
  open_ = true;
  return true;
}

void VirtualCard::ShutdownWinIo() {
  open_ = false;
}

std::string VirtualCard::Describe() const {
  return "virtual:" + profile_->Chipset() + ":" + profile_->Model();
}

bool VirtualCard::IsVgaCorePort(std::uint16_t port) {
  return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3B4 || port == 0x3B5 || port == 0x3BA ||
         port == 0x3D4 || port == 0x3D5 || port == 0x3DA;
}

// --- Port access ---------------------------------------------------------------------------

std::uint8_t VirtualCard::In8(std::uint16_t port) {
  if (!open_) return 0xFF;
  std::uint8_t v = 0xFF;
  // The profile sees each port first, so it can hide or replace any core, PCI or chip port.
  if (profile_->ReadPort(*this, port, v)) return v;
  bool handled = false;
  v = CoreIn8(port, handled);
  if (handled) return v;
  if (pci_.Read8(port, v)) return v;
  if (!io_block_.empty() && port >= io_block_base_ && port < io_block_base_ + io_block_.size()) {
    return io_block_[port - io_block_base_];
  }
  // Plain chip ports defined by DefinePort read back their stored value; any other port reads
  // 0xFF.
  if (auto it = ports_.find(port); it != ports_.end()) return it->second.value;
  return 0xFF;
}

std::uint16_t VirtualCard::In16(std::uint16_t port) {
  // Two byte reads, low port first, so each byte goes through the whole In8 dispatch and its side
  // effects, such as the status toggle.
  return static_cast<std::uint16_t>(In8(port) | In8(port + 1) << 8);
}

std::uint32_t VirtualCard::In32(std::uint16_t port) {
  if (!open_) return 0xFFFFFFFFu;
  std::uint32_t v = 0;
  // Only the PCI bus is offered the access as one 32-bit read; otherwise the dword is split into
  // byte reads through In16.
  if (pci_.Read32(port, v)) return v;
  return In16(port) | static_cast<std::uint32_t>(In16(port + 2)) << 16;
}

void VirtualCard::Out8(std::uint16_t port, std::uint8_t value) {
  if (!open_) return;
  if (profile_->WritePort(*this, port, value)) return;
  if (CoreOut8(port, value)) return;
  if (pci_.Write8(port, value)) return;
  if (!io_block_.empty() && port >= io_block_base_ && port < io_block_base_ + io_block_.size()) {
    io_block_[port - io_block_base_] = value;
    return;
  }
  if (auto it = ports_.find(port); it != ports_.end()) {
    auto& c = it->second;
    // Only the writable bits take the new value. Example: with value 0xA5 and writable 0x0F,
    // writing 0xFF gives 0xAF.
    c.value = static_cast<std::uint8_t>((c.value & ~c.writable) | (value & c.writable));
  }
}

void VirtualCard::Out16(std::uint16_t port, std::uint16_t value) {
  Out8(port, static_cast<std::uint8_t>(value));
  Out8(port + 1, static_cast<std::uint8_t>(value >> 8));
}

void VirtualCard::Out32(std::uint16_t port, std::uint32_t value) {
  if (!open_) return;
  if (pci_.Write32(port, value)) return;
  Out16(port, static_cast<std::uint16_t>(value));
  Out16(port + 2, static_cast<std::uint16_t>(value >> 16));
}

bool VirtualCard::GetPhysLong(std::uint32_t address, std::uint32_t* value) {
  if (!open_) return false;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t a = address + i;
    std::uint8_t b = 0;
    // upper_bound finds the first region based above a. The region before it is the only one that
    // can hold a, and a byte past its end reads zero.
    auto it = physical_.upper_bound(a);
    if (it != physical_.begin()) {
      --it;
      if (a - it->first < it->second.size()) b = it->second[a - it->first];
    }
    v |= static_cast<std::uint32_t>(b) << (8 * i);
  }
  *value = v;
  return true;
}

std::uint8_t VirtualCard::CoreIn8(std::uint16_t port, bool& handled) {
  handled = true;
  // The CRTC pair and input status 1 follow misc bit 0 (3D4h/3D5h/3DAh or 3B4h/3B5h/3BAh). The
  // pair that is not selected is not handled here.
  const std::uint16_t crtc = CrtcIndexPort();
  if (port == crtc) return crtc_index_;
  if (port == crtc + 1) return ReadIndexedSpace(Space::Crtc, crtc_index_);
  if (port == crtc + 6) {  // input status 1
    attr_flip_flop_ = false;
    // Each read flips bits 0 and 3 between 0x09 and 0x00, so a loop waiting for either state of
    // retrace ends within two reads.
    status_toggle_ ^= 0x09;  // display enable and vertical retrace come and go
    return status_toggle_;
  }
  switch (port) {
    case kAttrPort:
      return static_cast<std::uint8_t>(attr_index_);
    case kAttrReadPort:
      return ReadIndexedSpace(Space::Attr, attr_index_ & kAttrIndexMask);
    case kMiscWrite:
      return 0x10;  // input status 0: switch sense
    case kSeqIndex:
      return seq_index_;
    case kSeqData:
      return ReadIndexedSpace(Space::Seq, seq_index_);
    case kFeatureRead:
      return feature_;
    case kMiscRead:
      return misc_;
    case kGcIndex:
      return gc_index_;
    case kGcData:
      return ReadIndexedSpace(Space::Gc, gc_index_);
    case 0x3C6:
      return 0xFF;  // DAC pixel mask
    default:
      break;
  }
  handled = false;
  return 0xFF;
}

bool VirtualCard::CoreOut8(std::uint16_t port, std::uint8_t value) {
  const std::uint16_t crtc = CrtcIndexPort();
  if (port == crtc) {
    crtc_index_ = value;
    return true;
  }
  if (port == crtc + 1) {
    WriteIndexedSpace(Space::Crtc, crtc_index_, value);
    return true;
  }
  if (port == crtc + 6) {
    // A write to input status 1's address goes to the feature control register, which is read back
    // at 3CAh.
    feature_ = value;
    return true;
  }
  switch (port) {
    case kAttrPort:
      // Writes to 3C0h alternate index, data, index. Reading input status 1 makes the next write
      // an index again.
      if (attr_flip_flop_) {
        WriteIndexedSpace(Space::Attr, attr_index_ & kAttrIndexMask, value);
      } else {
        attr_index_ = value & 0x3F;  // index and the palette-address-source bit
      }
      attr_flip_flop_ = !attr_flip_flop_;
      return true;
    case kMiscWrite:
      misc_ = value;
      return true;
    case kSeqIndex:
      seq_index_ = value;
      return true;
    case kSeqData:
      WriteIndexedSpace(Space::Seq, seq_index_, value);
      return true;
    case kGcIndex:
      gc_index_ = value;
      return true;
    case kGcData:
      WriteIndexedSpace(Space::Gc, gc_index_, value);
      return true;
    case 0x3C3:
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
      return true;  // video enable and DAC: accepted, not modelled
    default:
      return false;
  }
}

std::uint8_t VirtualCard::ReadIndexedSpace(Space s, std::uint8_t index) {
  std::uint8_t v = 0xFF;
  if (profile_->ReadRegister(*this, s, index, v)) return v;
  return Regs(s).Read(index);
}

void VirtualCard::WriteIndexedSpace(Space s, std::uint8_t index, std::uint8_t value) {
  if (profile_->WriteRegister(*this, s, index, value)) return;
  // With CR11 bit 7 set, writes to CR0..CR7 are dropped, except that CR7 bit 4 still takes the
  // written value. A profile that handles the write itself skips this.
  if (s == Space::Crtc && index <= 0x07 && (Cr(0x11) & kCr11Protect)) {
    if (index == 0x07) {
      auto& f = Regs(Space::Crtc);
      f.Set(0x07, static_cast<std::uint8_t>((f.Get(0x07) & ~kCr7LineCompare8) |
                                            (value & kCr7LineCompare8)));
    }
    return;  // write-protected
  }
  Regs(s).Write(index, value);
}

// --- Chip extras ---------------------------------------------------------------------------

void VirtualCard::DefinePort(std::uint16_t port, std::uint8_t value, std::uint8_t writable) {
  ports_[port] = {value, writable};
}

std::uint8_t VirtualCard::Port(std::uint16_t port) const {
  auto it = ports_.find(port);
  return it == ports_.end() ? 0xFF : it->second.value;
}

void VirtualCard::SetPort(std::uint16_t port, std::uint8_t value) {
  if (auto it = ports_.find(port); it != ports_.end()) it->second.value = value;
}

void VirtualCard::MapIoBlock(std::uint16_t base, std::size_t size) {
  io_block_base_ = base;
  io_block_.assign(size, 0);
}

std::uint16_t VirtualCard::IoWord(std::size_t offset) const {
  return static_cast<std::uint16_t>(IoByte(offset) | IoByte(offset + 1) << 8);
}

std::uint32_t VirtualCard::IoDword(std::size_t offset) const {
  return IoWord(offset) | static_cast<std::uint32_t>(IoWord(offset + 2)) << 16;
}

void VirtualCard::SetIoDword(std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) SetIoByte(offset + i, static_cast<std::uint8_t>(v >> (8 * i)));
}

void VirtualCard::MapPhysical(std::uint32_t base, std::vector<std::uint8_t> bytes) {
  physical_[base] = std::move(bytes);
}

// --- The display driver --------------------------------------------------------------------

bool VirtualCard::SetDisplayMode(const DisplayMode& mode) {
  auto timing = LookupDisplayMode(mode);
  if (!timing) return false;
  mode_ = mode;
  timing_ = *timing;
  ProgramStandardRegisters(timing_);
  profile_->ProgramMode(*this, timing_);
  return true;
}

void VirtualCard::ReapplyDisplayMode() {
  SetDisplayMode(mode_);
}

void VirtualCard::DisplayModeAnnounced(int width, int height, int bpp) {
  // A small mode is one the driver shows double-scanned, as it would for a game.
  DisplayMode m{width, height, bpp, ScanKind::DoubleScan};
  if (!SetDisplayMode(m)) {
    m.scan = ScanKind::Progressive;
    SetDisplayMode(m);  // an unknown mode leaves the card as it was
  }
}

void VirtualCard::ProgramStandardRegisters(const ModeTiming& t) {
  const bool text = t.mode.scan == ScanKind::Text;
  const int cw = t.charWidth;
  // Horizontal values are counted in character clocks. Example: charWidth 8, hTotal 800 and
  // hDisplay 640 give ht = 100 and hd = 80, so CR0 = 95, CR1 = 79 and blanking ends at 99.
  const int hd = t.hDisplay / cw, hss = t.hSyncStart / cw, hse = t.hSyncEnd / cw;
  const int ht = t.hTotal / cw;
  const int hbs = hd, hbe = ht - 1;  // blanking covers the whole border

  int vd = t.vDisplay, vss = t.vSyncStart, vse = t.vSyncEnd, vt = t.vTotal;
  if (t.mode.scan == ScanKind::Interlaced && profile_->InterlaceCountsFrames()) {
    // Chips that count whole frames in interlace get the field values doubled and an odd frame
    // total, so a field total of 263 becomes 525.
    vd *= 2, vss *= 2, vse *= 2, vt = vt * 2 - 1;
  }
  const int vde = vd - 1, vbs = vd, vbe = vt - 1, vtReg = vt - 2;

  auto& cr = Regs(Space::Crtc);
  // Set bypasses WriteIndexedSpace, so neither the protection nor the profile hooks apply to these
  // writes.
  cr.Set(0x11, 0);  // the driver unprotects while it programs
  cr.Set(0x00, static_cast<std::uint8_t>(ht - 5));
  cr.Set(0x01, static_cast<std::uint8_t>(hd - 1));
  cr.Set(0x02, static_cast<std::uint8_t>(hbs));
  // Blanking end has six bits: bits 0..4 go in CR3 and bit 5 goes in CR5 bit 7. With hbe = 99
  // (0x63), CR3 = 0x83 and CR5 gets 0x80.
  cr.Set(0x03, static_cast<std::uint8_t>(0x80 | (hbe & 0x1F)));
  cr.Set(0x04, static_cast<std::uint8_t>(hss));
  cr.Set(0x05, static_cast<std::uint8_t>(((hbe & 0x20) << 2) | (hse & 0x1F)));
  cr.Set(0x06, static_cast<std::uint8_t>(vtReg));
  // Bit 8 of the total, display end, sync start and blank start goes here, and so does bit 9 of
  // the total, display end and sync start. 0x10 is line compare bit 8. Example: vtReg = 523 sets
  // bit 0 and leaves CR6 = 11.
  cr.Set(0x07, static_cast<std::uint8_t>(Bit(vtReg, 8) | Bit(vde, 8) << 1 | Bit(vss, 8) << 2 |
                                         Bit(vbs, 8) << 3 | 0x10 | Bit(vtReg, 9) << 5 |
                                         Bit(vde, 9) << 6 | Bit(vss, 9) << 7));
  cr.Set(0x08, 0);
  // Bit 6 is line compare bit 9 and bit 5 is blank start bit 9. Together with CR18 = 0xFF and CR7
  // bit 4, the line compare is 0x3FF.
  std::uint8_t cr9 = static_cast<std::uint8_t>(Bit(vbs, 9) << 5 | 0x40);
  if (text) cr9 |= static_cast<std::uint8_t>(t.textCharHeight - 1);
  if (t.doubling == ModeTiming::Doubling::Cr9Bit7) cr9 |= 0x80;
  if (t.doubling == ModeTiming::Doubling::MaxScanLine) cr9 |= 0x01;
  cr.Set(0x09, cr9);
  for (std::uint8_t i = 0x0A; i <= 0x0F; ++i) cr.Set(i, 0);
  cr.Set(0x10, static_cast<std::uint8_t>(vss));
  cr.Set(0x12, static_cast<std::uint8_t>(vde));
  cr.Set(0x13, static_cast<std::uint8_t>(t.rowOffset));
  cr.Set(0x14, text ? 0x1F : 0x40);
  cr.Set(0x15, static_cast<std::uint8_t>(vbs));
  cr.Set(0x16, static_cast<std::uint8_t>(vbe));
  // Bit 2 is the line-count halving that makes ComputeVgaScanRates double the vertical counts.
  cr.Set(0x17, static_cast<std::uint8_t>((text ? 0xA3 : 0xE3) | (t.lineCountHalved ? 0x04 : 0)));
  cr.Set(0x18, 0xFF);
  // Drivers leave the timing registers write-protected.
  cr.Set(0x11, static_cast<std::uint8_t>(kCr11Protect | (vse & 0x0F)));

  int select = 3;
  if (t.pixelClockHz == kVgaClock0Hz) select = 0;
  if (t.pixelClockHz == kVgaClock1Hz) select = 1;
  // Clocks other than the two standard frequencies use select 3 and are recorded in
  // extended_clock_hz_. For select 0 or 1 the field is reset to zero.
  extended_clock_hz_ = select == 3 ? t.pixelClockHz : 0;
  // 0x23 sets misc bit 0, which places the CRTC at 3D4h, plus bits 1 and 5. Bits 6 and 7 carry the
  // sync polarities and bits 2..3 the clock select.
  misc_ = static_cast<std::uint8_t>(0x23 | (t.hSyncNegative ? 0x40 : 0) |
                                    (t.vSyncNegative ? 0x80 : 0) | select << 2);

  auto& sr = Regs(Space::Seq);
  sr.Set(0x00, 0x03);
  // SR1 bit 0 selects 8-dot characters and bit 3 halves the dot clock, the two SR1 bits that
  // ComputeVgaScanRates reads.
  sr.Set(0x01, static_cast<std::uint8_t>((cw == 8 ? 0x01 : 0) | (t.halveDotClock ? 0x08 : 0)));
  sr.Set(0x02, text ? 0x03 : 0x0F);
  sr.Set(0x03, 0x00);
  sr.Set(0x04, text ? 0x02 : 0x0E);

  auto& gr = Regs(Space::Gc);
  for (std::uint8_t i = 0; i <= 0x04; ++i) gr.Set(i, 0);
  gr.Set(0x05, text ? 0x10 : 0x40);
  gr.Set(0x06, text ? 0x0E : 0x05);
  gr.Set(0x07, text ? 0x00 : 0x0F);
  gr.Set(0x08, 0xFF);

  auto& ar = Regs(Space::Attr);
  for (std::uint8_t i = 0; i < 0x10; ++i) ar.Set(i, i);
  ar.Set(0x10, text ? (cw == 9 ? 0x0C : 0x08) : 0x41);
  ar.Set(0x11, 0x00);
  ar.Set(0x12, 0x0F);
  ar.Set(0x13, text && cw == 9 ? 0x08 : 0x00);
  ar.Set(0x14, 0x00);
  attr_flip_flop_ = false;
  attr_index_ = 0x20;  // palette address source on: the screen shows
}

std::unique_ptr<VirtualCard> MakeVirtualCard(const std::string& chipset, const std::string& model) {
  return std::make_unique<VirtualCard>(MakeProfile(chipset, model));
}

}  // namespace platform::vga
