// The virtual card as a register model: what a program reading and writing its ports sees,
// PCI configuration access, the driver's mode states and the scan rates computed from them.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/PortIo.h"
#include "platform/vga/AtiCard.h"
#include "platform/vga/DisplayModes.h"
#include "platform/vga/VirtualCard.h"

namespace {

using platform::vga::DisplayMode;
using platform::vga::MakeVirtualCard;
using platform::vga::PciMechanism;
using platform::vga::ScanKind;
using platform::vga::Space;
using platform::vga::VirtualCard;

// Creates the card for the chipset and model (model empty by default) and opens port access on it.
// A failed InitializeWinIo only marks the test as failed, so the card is still returned and the
// test goes on.
std::unique_ptr<VirtualCard> OpenCard(const std::string& chipset = "vga",
                                      const std::string& model = "") {
  auto card = MakeVirtualCard(chipset, model);
  EXPECT_TRUE(card->InitializeWinIo());
  return card;
}

// Bit 0 of the miscellaneous output register, read at 3CCh and written at 3C2h, chooses the CRTC
// pair. When set, 3D4h/3D5h answer; when clear, 3B4h/3B5h answer. The pair not chosen reads FFh.
// Both pairs reach the same registers, so the 55h written through 3D4h reads back through 3B4h.
TEST(VirtualCard, CrtcPortFollowsMiscOutputBit0) {
  auto card = OpenCard();
  card->Out8(0x3C2, card->In8(0x3CC) | 0x01);
  card->WriteIndexed(0x3D4, 0x13, 0x55);
  EXPECT_EQ(card->ReadIndexed(0x3D4, 0x13), 0x55);
  EXPECT_EQ(card->In8(0x3B5), 0xFF) << "mono ports must not answer in colour mode";

  card->Out8(0x3C2, card->In8(0x3CC) & 0xFE);
  EXPECT_EQ(card->ReadIndexed(0x3B4, 0x13), 0x55);
  card->WriteIndexed(0x3B4, 0x13, 0x66);
  EXPECT_EQ(card->Cr(0x13), 0x66);
  EXPECT_EQ(card->In8(0x3D5), 0xFF);
}

// While CR11 bit 7 is set, writes to CR0 through CR7 are dropped except for CR7 bit 4. Inverting
// every bit of CR7 therefore changes only that bit (cr7 ^ 10h). CR8 lies outside the range and
// takes its write.
TEST(VirtualCard, Cr11Bit7ProtectsCr0ToCr7ExceptLineCompareBit) {
  auto card = OpenCard();
  ASSERT_TRUE(card->Cr(0x11) & 0x80) << "the driver leaves the timing registers protected";
  const std::uint8_t cr0 = card->Cr(0x00), cr7 = card->Cr(0x07);
  card->WriteIndexed(0x3D4, 0x00, cr0 ^ 0xFF);
  card->WriteIndexed(0x3D4, 0x07, static_cast<std::uint8_t>(cr7 ^ 0xFF));
  card->WriteIndexed(0x3D4, 0x08, 0x12);  // outside the protected range
  EXPECT_EQ(card->Cr(0x00), cr0);
  EXPECT_EQ(card->Cr(0x07), cr7 ^ 0x10) << "only CR7 bit 4 passes the protection";
  EXPECT_EQ(card->Cr(0x08), 0x12);

  // Clears only bit 7 of CR11, using the mask and value form traced at the GC03 check below; after
  // that CR0 accepts writes.
  card->ModifyIndexed(0x3D4, 0x11, 0x80, 0x00);
  card->WriteIndexed(0x3D4, 0x00, 0x42);
  EXPECT_EQ(card->Cr(0x00), 0x42);
}

// A single port, 3C0h, takes an index and then data in turn. 30h selects index 10h with bit 5 set,
// and after the data byte the next write is an index again.
TEST(VirtualCard, AttributeFlipFlopIsResetByInputStatus1) {
  auto card = OpenCard();
  card->In8(0x3DA);
  card->Out8(0x3C0, 0x30);  // index 10h with the palette-address-source bit
  EXPECT_TRUE(card->AttrExpectsData());
  EXPECT_EQ(card->In8(0x3C1), card->Ar(0x10));
  card->Out8(0x3C0, 0x45);
  EXPECT_EQ(card->Ar(0x10), 0x45);
  EXPECT_FALSE(card->AttrExpectsData());

  // Without the 3DAh read, 32h would be stored as data in AR11. After the read, 32h selects index
  // 12h and 0Ch lands in AR12.
  card->Out8(0x3C0, 0x31);  // an index: the next write would be data...
  card->In8(0x3DA);         // ...but reading input status 1 starts over with an index
  card->Out8(0x3C0, 0x32);
  card->Out8(0x3C0, 0x0C);
  EXPECT_EQ(card->Ar(0x12), 0x0C);
  EXPECT_NE(card->Ar(0x11), 0x32);
}

// A 16-bit write to an index port puts the index in the low byte and the data in the high byte.
// Here A505h writes A5h to GR05, and the index port keeps 05h.
TEST(VirtualCard, IndexedHelpers) {
  auto card = OpenCard();
  // A 16-bit write to an index port is index and data at once.
  card->Out16(0x3CE, 0xA505);
  EXPECT_EQ(card->Gr(0x05), 0xA5);
  EXPECT_EQ(card->In8(0x3CE), 0x05);

  card->Regs(Space::Gc).Set(0x03, 0xF0);
  // Bits under the mask come from the value and the others are kept: (F0 & ~3C) | (05 & 3C) = C0 |
  // 04 = C4.
  card->ModifyIndexed(0x3CE, 0x03, 0x3C, 0x05);
  EXPECT_EQ(card->Gr(0x03), 0xC4);  // (F0 AND NOT 3C) + (05 AND 3C)

  // A register with toggling bits passes and keeps its value; a missing one fails.
  card->Regs(Space::Gc).Set(0x04, 0x5A);
  // TestIndexed passes when the masked bits of the register can be toggled, and it puts the
  // original value back afterwards. An index with no register reads FFh and fails.
  EXPECT_TRUE(card->TestIndexed(0x3CE, 0x04, 0x03));
  EXPECT_EQ(card->Gr(0x04), 0x5A);
  EXPECT_FALSE(card->TestIndexed(0x3CE, 0x40, 0x01));
  EXPECT_EQ(card->ReadIndexed(0x3CE, 0x40), 0xFF);
  // A register whose bits cannot change fails too.
  card->Regs(Space::Gc).Define(0x41, 0x00, 0x00);
  EXPECT_FALSE(card->TestIndexed(0x3CE, 0x41, 0x01));

  EXPECT_FALSE(card->TestPort(0x3D6, 0x0F));
  // After this the port answers 30h. Testing its low nibble passes, but testing bits 4 and 5 fails
  // because they do not change.
  card->DefinePort(0x3D6, 0x30, 0x0F);
  EXPECT_TRUE(card->TestPort(0x3D6, 0x0F));
  EXPECT_EQ(card->Port(0x3D6), 0x30);
  EXPECT_FALSE(card->TestPort(0x3D6, 0x30));
}

// With access denied before opening, opening fails, reads return FFh, writes leave the
// miscellaneous register as it was, and physical memory reads fail.
TEST(VirtualCard, WithoutAccessNothingAnswers) {
  auto card = MakeVirtualCard("vga", "");
  card->DenyAccess(true);
  EXPECT_FALSE(card->InitializeWinIo());
  EXPECT_EQ(card->In8(0x3CC), 0xFF);
  const std::uint8_t misc = card->Misc();
  card->Out8(0x3C2, 0x00);
  EXPECT_EQ(card->Misc(), misc);
  std::uint32_t v = 0;
  EXPECT_FALSE(card->GetPhysLong(0xC0000, &v));
}

// On mechanism 1, a 32-bit write to CF8h with bit 31 set latches an address, and CFCh returns the
// configuration dword at that address. Bus is in bits 16–23 and device in bits 11–15, so 32 << 11
// gives bus 1, device 0. Offset 08h holds the class code in its upper word.
TEST(VirtualCard, PciMechanism1) {
  auto card = OpenCard("intel");
  card->Pci().SetMechanism(PciMechanism::One);
  card->Out32(0xCF8, 0x80000000u);
  EXPECT_EQ(card->In32(0xCF8), 0x80000000u);
  EXPECT_EQ(card->In32(0xCFC), 0x12378086u) << "host bridge in slot 0";
  card->Out32(0xCF8, 0x80000000u | (32u << 11));  // bus 1, device 0
  EXPECT_EQ(card->In32(0xCFC), 0x78008086u);
  card->Out32(0xCF8, 0x80000000u | (32u << 11) | 0x08);
  EXPECT_EQ(card->In32(0xCFC) >> 16, 0x0300u);
  card->Out32(0xCF8, 0x80000000u | (5u << 11));
  EXPECT_EQ(card->In32(0xCFC), 0xFFFFFFFFu) << "empty slot";
  // Byte accesses to CF8h are not the configuration address on this mechanism.
  card->Out8(0xCF8, 0x00);
  EXPECT_EQ(card->In8(0xCF8), 0xFF);
}

// On mechanism 2, CF8h holds the key and CFAh the bus. While the key is nonzero, port Cdrrh reads
// register rr of device d. So C300h reads device 3 (the one added), and C200h reads the empty
// device 2.
TEST(VirtualCard, PciMechanism2AndNone) {
  auto card = OpenCard("intel");
  card->Pci().RemoveAllDevices();
  card->Pci().AddDevice(
      platform::vga::MakePciDevice(0, 3, 0x8086, 0x7800, platform::vga::kClassVgaDisplay));
  card->Pci().SetMechanism(PciMechanism::Two);
  card->Out8(0xCF8, 0x00);
  card->Out8(0xCFA, 0x00);
  EXPECT_EQ(card->In8(0xCF8), 0x00);
  EXPECT_EQ(card->In32(0xC300), 0xFFFFFFFFu) << "windows closed while the key is 0";
  card->Out8(0xCF8, 0x80);
  EXPECT_EQ(card->In32(0xC300), 0x78008086u);
  EXPECT_EQ(card->In32(0xC308) >> 16, 0x0300u);
  EXPECT_EQ(card->In32(0xC200), 0xFFFFFFFFu);

  // With no mechanism, CF8h reads FFh and a dword written there is not kept, and the mechanism 2
  // window stays closed.
  card->Pci().SetMechanism(PciMechanism::None);
  EXPECT_EQ(card->In8(0xCF8), 0xFF);
  card->Out32(0xCF8, 0x80000000u);
  EXPECT_NE(card->In32(0xCF8), 0x80000000u);
  EXPECT_EQ(card->In32(0xC300), 0xFFFFFFFFu);
}

TEST(VirtualCard, AtiSynthesizerAndBios) {
  auto card = OpenCard("ati");
  const std::uint16_t base = platform::vga::kAtiIoBase;
  // Bits 2 and up of base+91h hold the register index and bit 1 enables writing. Data goes through
  // base+92h. Without bit 1 a write is ignored, but reading still returns the stored value.
  card->Out8(base + 0x91, (0x0A << 2) | 0x02);
  card->Out8(base + 0x92, 0x77);
  EXPECT_EQ(card->Ext(0x0A), 0x77);
  card->Out8(base + 0x91, 0x0A << 2);  // without write enable
  card->Out8(base + 0x92, 0x11);
  EXPECT_EQ(card->Ext(0x0A), 0x77);
  EXPECT_EQ(card->In8(base + 0x92), 0x77);
  // A dword written at base+24h can be read back in parts; its high word appears at base+26h.
  card->Out32(base + 0x24, 0x12345678u);
  EXPECT_EQ(card->In16(base + 0x26), 0x1234);
  EXPECT_EQ(card->IoDword(0x24), 0x12345678u);

  // The ROM at C0000h begins with AA55h. The word at C0048h is an offset to a table, the word at
  // table+10h is the offset of a second structure, and the word at that structure's +08h is
  // expected to be 1432.
  std::uint32_t v = 0;
  ASSERT_TRUE(card->GetPhysLong(0xC0000, &v));
  EXPECT_EQ(v & 0xFFFF, 0xAA55u);
  ASSERT_TRUE(card->GetPhysLong(0xC0048, &v));
  const std::uint32_t table = v & 0xFFFF;
  ASSERT_TRUE(card->GetPhysLong(0xC0000 + table + 0x10, &v));
  ASSERT_TRUE(card->GetPhysLong(0xC0000 + (v & 0xFFFF) + 0x08, &v));
  EXPECT_EQ(v & 0xFFFF, 1432u);
  ASSERT_TRUE(card->GetPhysLong(0x100000, &v));
  EXPECT_EQ(v, 0u) << "unmapped memory reads as zero";
}

// Suffix d means double scan and i means interlaced. With no suffix, 720x350 parses as Text while
// 640x350 parses as Progressive. Trailing junk, a missing height and an empty string all fail.
TEST(DisplayModes, Parse) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
    ScanKind scan;
  } cases[] = {
      {"640x480", true, 640, 480, ScanKind::Progressive},
      {"320x240d", true, 320, 240, ScanKind::DoubleScan},
      {"1024x768i", true, 1024, 768, ScanKind::Interlaced},
      {"720x350", true, 720, 350, ScanKind::Text},
      {"640x350", true, 640, 350, ScanKind::Progressive},
      {"640x480x", false, 0, 0, ScanKind::Progressive},
      {"640", false, 0, 0, ScanKind::Progressive},
      {"", false, 0, 0, ScanKind::Progressive},
  };
  for (const auto& c : cases) {
    auto m = platform::vga::ParseDisplayMode(c.text);
    ASSERT_EQ(m.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(m->width, c.w) << c.text;
    EXPECT_EQ(m->height, c.h) << c.text;
    EXPECT_EQ(m->scan, c.scan) << c.text;
  }
}

// The registers the driver leaves for each mode, read back as the monitor would see them.
TEST(VirtualCard, DriverModesMeasureAsTheirTimings) {
  // The dots and lines fields hold what Measure reports as visible. Double-scanned 320x240
  // therefore shows 480 lines, and interlaced 1024x768 shows 384 lines per field.
  struct Case {
    const char* chipset;
    DisplayMode mode;
    double khz, hz;
    bool interlaced;
    int dots, lines;
  } cases[] = {
      {"vga", {640, 480, 8, ScanKind::Progressive}, 31.469, 59.94, false, 640, 480},
      {"vga", {800, 600, 8, ScanKind::Progressive}, 37.879, 60.32, false, 800, 600},
      {"vga", {1024, 768, 8, ScanKind::Progressive}, 48.363, 60.00, false, 1024, 768},
      {"vga", {1280, 1024, 8, ScanKind::Progressive}, 63.981, 60.02, false, 1280, 1024},
      {"vga", {720, 350, 8, ScanKind::Text}, 31.469, 70.09, false, 720, 350},
      {"vga", {320, 240, 8, ScanKind::DoubleScan}, 31.469, 59.94, false, 320, 480},
      {"s3", {1024, 768, 8, ScanKind::Interlaced}, 35.522, 86.96, true, 1024, 384},
      {"intel", {1024, 768, 8, ScanKind::Interlaced}, 35.522, 86.96, true, 1024, 384},
      {"ati", {640, 480, 8, ScanKind::Progressive}, 31.469, 59.94, false, 640, 480},
      {"cirrus", {640, 480, 16, ScanKind::Progressive}, 31.469, 59.94, false, 640, 480},
      {"trident", {800, 600, 16, ScanKind::Progressive}, 37.879, 60.32, false, 800, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chipset) + " " + platform::vga::DescribeDisplayMode(c.mode));
    auto card = OpenCard(c.chipset);
    ASSERT_TRUE(card->SetDisplayMode(c.mode));
    auto r = card->Measure();
    // Synthesized clocks come within half a percent of the mode's clock.
    EXPECT_NEAR(r.hfreqHz / 1000, c.khz, c.khz * 0.005);
    EXPECT_NEAR(r.vfreqHz, c.hz, c.hz * 0.005);
    EXPECT_EQ(r.interlaced, c.interlaced);
    EXPECT_EQ(r.visibleDots, c.dots);
    EXPECT_EQ(r.visibleLines, c.lines);
  }
}

TEST(VirtualCard, UnknownModesAreRefusedAndReapplyRestoresTheDriverState) {
  auto card = OpenCard("s3");
  // A width outside the mode list, a mode too large for this card and an unsupported depth are all
  // refused. Each refusal leaves CurrentMode at the default DisplayMode{}.
  EXPECT_FALSE(card->SetDisplayMode({641, 480, 8, ScanKind::Progressive}));
  EXPECT_FALSE(card->SetDisplayMode({1600, 1200, 8, ScanKind::Progressive}));
  EXPECT_FALSE(card->SetDisplayMode({640, 480, 12, ScanKind::Progressive}));
  EXPECT_EQ(card->CurrentMode(), DisplayMode{});

  const std::uint8_t cr0 = card->Cr(0x00), cr42 = card->Cr(0x42), misc = card->Misc();
  card->Regs(Space::Crtc).Set(0x00, 0x11);
  card->Regs(Space::Crtc).Set(0x42, 0x20);
  card->SetMisc(0x00);
  // Rewrites the standard register CR0, the extended register CR42 and the miscellaneous register
  // from the driver's state for the current mode, undoing the tampering above.
  card->ReapplyDisplayMode();
  EXPECT_EQ(card->Cr(0x00), cr0);
  EXPECT_EQ(card->Cr(0x42), cr42);
  EXPECT_EQ(card->Misc(), misc);

  // An announced size picks its scan kind, so 320x240 becomes DoubleScan. A size with no known
  // mode, like 3x3, leaves the current mode unchanged.
  card->DisplayModeAnnounced(320, 240, 8);
  EXPECT_EQ(card->CurrentMode().scan, ScanKind::DoubleScan);
  card->DisplayModeAnnounced(800, 600, 16);
  EXPECT_EQ(card->CurrentMode(), (DisplayMode{800, 600, 16, ScanKind::Progressive}));
  card->DisplayModeAnnounced(3, 3, 8);
  EXPECT_EQ(card->CurrentMode(), (DisplayMode{800, 600, 16, ScanKind::Progressive}));
}

// The name has the form "virtual:chipset[:model]"; with no model, s3 reports vision864. "ports" is
// accepted as it stands. An unknown chipset, an unknown model or any other name throws
// invalid_argument.
TEST(TvBackend, OpenByName) {
  EXPECT_EQ(platform::OpenTvBackend("virtual:s3")->Describe(), "virtual:s3:vision864");
  EXPECT_EQ(platform::OpenTvBackend("virtual:s3:trio64")->Describe(), "virtual:s3:trio64");
  EXPECT_EQ(platform::OpenTvBackend("ports")->Describe(), "ports");
  EXPECT_THROW(platform::OpenTvBackend("virtual:nope"), std::invalid_argument);
  EXPECT_THROW(platform::OpenTvBackend("virtual:s3:nope"), std::invalid_argument);
  EXPECT_THROW(platform::OpenTvBackend("off"), std::invalid_argument);
}

}  // namespace
