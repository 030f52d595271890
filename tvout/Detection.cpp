/*
 * Identifies the video chipset from PCI configuration space, looking for display-class devices of
 * known vendors, and falls back to register probes of older chips; results land in the shared
 * TvState. The PCI access mechanism is probed once and cached in PciMechanism. ScanIndex holds the
 * slot where the last scan stopped, so repeated ScanPciDisplays calls walk downward one recognised
 * device at a time. RestartScan puts ScanIndex one past the highest slot, and RunRegisterProbes
 * stops at the first probe that claims its chip.
 */
#include "tvout/Detection.h"

#include <algorithm>

#include "tvout/ChipIo.h"

namespace tvout {

namespace {

constexpr std::uint16_t kConfigAddress = 0xCF8;
constexpr std::uint16_t kConfigForward = 0xCFA;
constexpr std::uint16_t kConfigData = 0xCFC;
constexpr std::uint16_t kMech2Window = 0xC000;
constexpr std::uint32_t kMech1Enable = 0x80000000u;
constexpr std::uint8_t kMech2Enable = 0x80;
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;
// A mechanism 1 slot is bus * 32 + device, and ConfigDword shifts it left by 11; for example slot
// 33 lands on bus 1, device 1.
constexpr unsigned kMech1Slots = 512;  // 16 buses x 32 devices
constexpr unsigned kMech2Slots = 16;   // devices 0..15 of bus 0
constexpr std::uint8_t kRegClass = 0x08;
constexpr std::uint8_t kRegIoBase = 0x14;
constexpr std::uint32_t kClassVga = 0x0300;

constexpr std::uint16_t kVendorIntel = 0x8086;
constexpr std::uint16_t kVendorSis = 0x1039;
constexpr std::uint16_t kVendorAti = 0x1002;

constexpr std::uint16_t kOakIndex = 0x3DE;
constexpr std::uint16_t kHerculesCompat = 0x3BF;
constexpr std::uint16_t kTsengSegment = 0x3CD;

}  // namespace

void ChipsetDetector::RestartScan() {
  // One past the last slot, because ScanPciDisplays starts at ScanIndex - 1: 512 covers slots
  // 511..0 and 16 covers 15..0. A PciMechanism of 0 also gives 16.
  s_.ScanIndex = s_.PciMechanism == 1 ? kMech1Slots : kMech2Slots;
}

void ChipsetDetector::DetectChipset() {
  // The probes rewrite the sequencer index port, so the index read here is written back at the end
  // and the register selected before stays selected.
  const std::uint8_t seqIndex = io_.In8(port::kSeq);
  s_.Chipset = chip::kVga;
  s_.Model = 0;
  DetectCrtcPort(io_, s_);
  // The mechanism is probed only while it is 0; later calls reuse the cached value.
  if (s_.PciMechanism == 0) ProbePciMechanism();
  RestartScan();
  ScanPciDisplays();
  // The register probes run only when no PCI device was recognised, since a PCI hit has already
  // moved Chipset away from kVga.
  if (s_.Chipset == chip::kVga) RunRegisterProbes();
  io_.Out8(port::kSeq, seqIndex);
}

bool ChipsetDetector::DetectNext() {
  ScanPciDisplays();
  // Returns true whenever ScanIndex is nonzero afterwards. A hit at slot 0, or a fruitless scan
  // whose last occupied slot was 0, ends the walk and rewinds it for the next Detect.
  if (s_.ScanIndex != 0) return true;
  RestartScan();
  return false;
}

bool ChipsetDetector::FindChipsetDevice() {
  // The scan below overwrites ScanIndex, Chipset and Model with each device it recognises; only
  // ScanIndex is put back at the end.
  const std::uint32_t keptIndex = s_.ScanIndex;
  const std::uint8_t keptChipset = s_.Chipset;
  const std::uint16_t keptModel = s_.Model;
  if (s_.PciMechanism == 0) ProbePciMechanism();
  RestartScan();
  bool found = false;
  // A kept ScanIndex of 0 skips the search entirely, so found stays false and AtiIoBase is
  // cleared.
  if (keptIndex != 0) {
    while (ScanPciDisplays()) {
      // A Model of 0 matches any device of the chipset, so the first such device found from the
      // top slot downward wins.
      if (s_.Chipset == keptChipset && (keptModel == 0 || s_.Model == keptModel)) {
        found = true;
        break;
      }
      if (s_.ScanIndex == 0) break;  // stopped on a device of another chipset at slot 0
    }
  }
  if (!found) s_.AtiIoBase = 0;
  s_.ScanIndex = keptIndex;
  return found;
}

void ChipsetDetector::ProbePciMechanism() {
  // Mechanism 2 is tested first: writing 0 to both byte ports and reading both back as 0 marks it.
  io_.Out8(kConfigAddress, 0x00);
  io_.Out8(kConfigForward, 0x00);
  if (io_.In8(kConfigAddress) == 0x00 && io_.In8(kConfigForward) == 0x00) {
    s_.PciMechanism = 2;
    return;
  }
  // For mechanism 1 the dword at CF8h must latch the enable bit exactly. If it does not, the old
  // address goes back and PciMechanism keeps the 0 it had when the callers here invoked the probe.
  const std::uint32_t old = io_.In32(kConfigAddress);
  io_.Out32(kConfigAddress, kMech1Enable);
  if (io_.In32(kConfigAddress) == kMech1Enable) {
    s_.PciMechanism = 1;
    return;
  }
  io_.Out32(kConfigAddress, old);
}

std::uint32_t ChipsetDetector::ConfigDword(unsigned slot, std::uint8_t reg) {
  if (s_.PciMechanism == 1) {
    // Mechanism 1 address: the enable bit, then the slot from bit 11 upward (device, then bus),
    // then the register offset in the low byte.
    io_.Out32(kConfigAddress, kMech1Enable | slot << 11 | reg);
    return io_.In32(kConfigData);
  }
  // Mechanism 2 maps slot n's configuration space to ports C000h + n * 100h; for example slot 3,
  // register 08h is port C308h. This works only after ScanPciDisplays has written the enable byte.
  return io_.In32(static_cast<std::uint16_t>(kMech2Window + (slot << 8) + reg));
}

bool ChipsetDetector::ScanPciDisplays() {
  unsigned start = s_.ScanIndex;
  if (s_.PciMechanism != 1) {
    // The C000h window answers only while the enable byte is at CF8h and the bus number is at
    // CFAh.
    io_.Out8(kConfigAddress, kMech2Enable);
    io_.Out8(kConfigForward, 0x00);  // bus 0
    // Mechanism 2 has 16 device windows; a larger index would reach ports outside them.
    start = std::min(start, kMech2Slots);
  }
  // Walks down from ScanIndex - 1; a start of 0 visits nothing and returns false.
  for (int i = static_cast<int>(start) - 1; i >= 0; --i) {
    const auto slot = static_cast<unsigned>(i);
    const std::uint32_t ids = ConfigDword(slot, 0x00);
    // An all-ones id dword means the slot is empty, so ScanIndex only ever moves to occupied
    // slots.
    if (ids == kEmptySlot) continue;
    // Recorded before identification, so the next call resumes below this slot whether or not the
    // device is recognised.
    s_.ScanIndex = slot;
    if (IdentifyPciDisplay(slot, ids)) return true;
  }
  return false;
}

bool ChipsetDetector::IdentifyPciDisplay(unsigned slot, std::uint32_t ids) {
  // The upper 16 bits of dword 08h are the class and subclass; 0300h is a VGA-compatible display
  // controller.
  if ((ConfigDword(slot, kRegClass) >> 16) != kClassVga) return false;
  const auto vendor = static_cast<std::uint16_t>(ids & 0xFFFF);
  const auto device = static_cast<std::uint16_t>(ids >> 16);
  switch (vendor) {
    case kVendorIntel:
      // Only the listed device ids count; any other device of this vendor is unrecognised and the
      // scan goes on below it.
      if (device == 0x1102 || device == 0x1112 || device == 0x1132 || device == 0x7800) {
        s_.Chipset = chip::kIntel;
        s_.Model = device;
        return true;
      }
      return false;
    case kVendorSis:
      if (device == 0x0300 || device == 0x6326 || device == 0x6225 || device == 0x0205 ||
          device == 0x0002 || device == 0x0200) {
        s_.Chipset = chip::kSis;
        s_.Model = device;
        return true;
      }
      // Device 6300h is reported with the model value 0300h, the same model as device 0300h.
      if (device == 0x6300) {
        s_.Chipset = chip::kSis;
        s_.Model = 0x0300;
        return true;
      }
      return false;
    // Every device of this vendor counts. The I/O base is the dword at 14h with its low byte
    // masked off; for example 0000E001h becomes E000h.
    case kVendorAti:
      s_.Chipset = chip::kAti;
      s_.AtiIoBase = static_cast<std::uint16_t>(ConfigDword(slot, kRegIoBase) & 0xFF00);
      s_.Model = device;
      return true;
    default:
      return false;
  }
}

bool ChipsetDetector::RunRegisterProbes() {
  // Short-circuit order: the first probe that returns true stops the rest. ProbeRealtek is last
  // because it claims its chip whenever the scratch tests fail.
  return ProbeOak() || ProbeTrident() || ProbeCirrus() || ProbeS3() || ProbeUmc() ||
         ProbeWesternDigital() || ProbeTseng() || ProbeRealtek();
}

bool ChipsetDetector::ProbeOak() {
  if (!io_.TestIndexed(kOakIndex, 0x0D, 0x38)) return false;
  s_.Chipset = chip::kOak;
  // Model 83 when index 23h passes TestIndexed; otherwise the top three bits of the index port's
  // read-back, a value from 0 to 7.
  s_.Model = io_.TestIndexed(kOakIndex, 0x23, 0x1F) ? 83 : io_.In8(kOakIndex) >> 5;
  return true;
}

bool ChipsetDetector::ProbeTrident() {
  ChipIo c(io_, s_);
  c.SetSr(0x0B, 0x00);
  const std::uint8_t id = c.Sr(0x0B);  // reading it selects the new register bank
  const std::uint8_t old = c.Sr(0x0E);
  c.SetSr(0x0E, 0x00);
  const std::uint8_t t = c.Sr(0x0E) & 0x0F;
  c.SetSr(0x0E, old);
  if (t == 2) {  // bit 1 of the new SR0E is stored inverted
    s_.Chipset = chip::kTrident;
    s_.Model = id;
    c.SetSr(0x0E, old ^ 0x02);
    return true;
  }
  // Fallback for an id of 1 when SR0E passes TestIndexed: the model becomes 1, the model value of
  // the 8800BR item.
  if (id == 1 && io_.TestIndexed(port::kSeq, 0x0E, 0x06)) {
    s_.Chipset = chip::kTrident;
    s_.Model = 1;
    return true;
  }
  return false;
}

bool ChipsetDetector::ProbeCirrus() {
  ChipIo c(io_, s_);
  const std::uint8_t old = c.Sr(0x06);
  c.SetSr(0x06, 0x00);
  // The chip is claimed only when SR06 reads 0Fh after 0 is written and then reads low bits 2
  // after 12h is written; on any other outcome SR06 gets its old value back.
  if (c.Sr(0x06) == 0x0F) {
    c.SetSr(0x06, 0x12);
    if ((c.Sr(0x06) & 0x07) == 0x02 && io_.TestIndexed(port::kSeq, 0x1E, 0x3F)) {
      // CR27 is read and the value discarded.
      c.Cr(0x27);
      s_.Chipset = chip::kCirrus;
      return true;  // the extensions stay open
    }
  }
  c.SetSr(0x06, old);
  return false;
}

bool ChipsetDetector::ProbeS3() {
  ChipIo c(io_, s_);
  c.SetCr(0x38, 0x00);
  // CR35 must fail the test with CR38 cleared and pass once CR38 is 48h; either failure returns
  // without restoring CR38.
  if (io_.TestIndexed(s_.CrtcPort, 0x35, 0x0F)) return false;  // not locked: not an S3
  c.SetCr(0x38, 0x48);
  if (!io_.TestIndexed(s_.CrtcPort, 0x35, 0x0F)) return false;
  s_.Chipset = chip::kS3;
  const std::uint8_t id = c.Cr(0x30);
  // CR30 values E0h and E1h take the model from CR2E; any other CR30 value is the model itself.
  s_.Model = (id == 0xE0 || id == 0xE1) ? c.Cr(0x2E) : id;
  return true;
}

bool ChipsetDetector::ProbeUmc() {
  // Port 3BFh gets its old value back only when the probe fails.
  const std::uint8_t old = io_.In8(kHerculesCompat);
  io_.Out8(kHerculesCompat, 0x03);
  if (!io_.TestIndexed(port::kSeq, 0x06, 0xFF)) {
    io_.Out8(kHerculesCompat, 0xAC);
    if (io_.TestIndexed(port::kSeq, 0x06, 0xFF)) {
      s_.Chipset = chip::kUmc;
      return true;  // the key stays in
    }
  }
  io_.Out8(kHerculesCompat, old);
  return false;
}

bool ChipsetDetector::ProbeWesternDigital() {
  ChipIo c(io_, s_);
  const std::uint8_t old = c.Gr(0x0F);
  c.SetGr(0x0F, old | 0x17);
  if (!io_.TestIndexed(port::kGc, 0x09, 0x7F)) {
    io_.ModifyIndexed(port::kGc, 0x0F, 0x17, 0x05);
    if (io_.TestIndexed(port::kGc, 0x09, 0x7F)) {
      s_.Chipset = chip::kWesternDigital;
      // CR36 goes in the high byte and CR37 in the low byte; for example 33h and 30h give 13104,
      // the WD90C30 item's model value.
      s_.Model = static_cast<std::uint16_t>(c.Cr(0x36) << 8 | c.Cr(0x37));
    }
  }
  // GR0F is restored on both outcomes. The result is read from Chipset, which DetectChipset set to
  // kVga before probing.
  c.SetGr(0x0F, old);
  return s_.Chipset == chip::kWesternDigital;
}

bool ChipsetDetector::ProbeTseng() {
  io_.Out8(kHerculesCompat, 0x03);
  io_.Out8(s_.CrtcPort + port::kModeControlOffset, 0xA0);
  if (!io_.TestPort(kTsengSegment, 0x3F)) return false;
  s_.Chipset = chip::kTseng;
  s_.Model = 3000;
  // The model starts at 3000 and becomes 4000 when CR33 passes the test.
  if (io_.TestIndexed(s_.CrtcPort, 0x33, 0x0F)) s_.Model = 4000;
  return true;
}

bool ChipsetDetector::ProbeRealtek() {
  if (io_.TestIndexed(s_.CrtcPort, 0x1F, 0x3F) || io_.TestPort(0x3D6, 0x0F) ||
      io_.TestPort(0x3D7, 0x0F)) {
    return false;
  }
  s_.Chipset = chip::kRealtek;
  // Model becomes 6 only when CR1A reads 0; otherwise it keeps the 0 that DetectChipset set.
  if (ChipIo(io_, s_).Cr(0x1A) == 0x00) s_.Model = 6;
  return true;
}

}  // namespace tvout
