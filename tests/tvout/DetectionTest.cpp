// Chipset detection on virtual machines: the PCI scan, the register probes in order, Next, and
// the search for a device of a chipset.

#include <gtest/gtest.h>

#include "TvRig.h"
#include "platform/vga/PciBus.h"
#include "tvout/ChipIo.h"
#include "tvout/ChipsetLists.h"
#include "tvout/Detection.h"

namespace {

using platform::vga::kClassHostBridge;
using platform::vga::kClassVgaDisplay;
using platform::vga::MakePciDevice;
using platform::vga::PciMechanism;
using tvtest::Rig;
namespace chip = tvout::chip;

// One virtual chip, named by chipset and model the way Rig builds it, with the Chipset and Model
// numbers detection must store in the state for it.
struct DetectCase {
  const char* chipset;
  const char* model;
  std::uint8_t expectChipset;
  std::uint16_t expectModel;
};

// The expected model is not always the number in the model name: "6300" is stored as 0x0300,
// "wd90c00" as 0x3030 and "vision864" as 192, while several models are expected to come out as 0.
const DetectCase kDetectCases[] = {
    {"vga", "", chip::kVga, 0},
    {"s3", "vision864", chip::kS3, 192},
    {"s3", "vision964", chip::kS3, 208},
    {"s3", "trio64", chip::kS3, 17},
    {"s3", "trio3d", chip::kS3, 19},
    {"s3", "virge", chip::kS3, 49},
    {"trident", "9000i", chip::kTrident, 67},
    {"trident", "8800br", chip::kTrident, 1},
    {"trident", "3dimage", chip::kTrident, 243},
    {"cirrus", "", chip::kCirrus, 0},
    {"oak", "oti087", chip::kOak, 83},
    {"oak", "oti077", chip::kOak, 5},
    {"oak", "oti037", chip::kOak, 0},
    {"tseng", "et4000", chip::kTseng, 4000},
    {"tseng", "et3000", chip::kTseng, 3000},
    {"realtek", "rtg3103", chip::kRealtek, 6},
    {"realtek", "rtg3106", chip::kRealtek, 0},
    {"umc", "", chip::kUmc, 0},
    {"wd", "wd90c30", chip::kWesternDigital, 13104},
    {"wd", "wd90c00", chip::kWesternDigital, 0x3030},
    {"sis", "6326", chip::kSis, 0x6326},
    {"sis", "6300", chip::kSis, 0x0300},
    {"intel", "i740", chip::kIntel, 0x7800},
    {"ati", "rage", chip::kAti, 0x4755},
};

// Each chip is detected twice with the same detector: once on a fresh card and once after PAL
// timings were applied, when the chip's extensions may be in another state; both runs must give
// the same Chipset and Model.
TEST(Detection, EachVirtualChipIsRecognisedAsItself) {
  for (const auto& c : kDetectCases) {
    SCOPED_TRACE(std::string(c.chipset) + ":" + c.model);
    Rig r(c.chipset, c.model);
    tvout::ChipsetDetector d(r.rec, r.s);
    // A known sequencer index is set before detection so the check that follows can tell whether
    // detection put back the index it found.
    r.card->Out8(0x3C4, 0x03);
    d.DetectChipset();
    EXPECT_EQ(r.s.Chipset, c.expectChipset);
    EXPECT_EQ(r.s.Model, c.expectModel);
    EXPECT_EQ(r.card->In8(0x3C4), 0x03) << "sequencer index kept";

    // Detect again while TV timings are applied (the chips are unlocked by then).
    r.Standard(true);
    r.Apply();
    d.DetectChipset();
    EXPECT_EQ(r.s.Chipset, c.expectChipset) << "after a TV application";
    EXPECT_EQ(r.s.Model, c.expectModel) << "after a TV application";
  }
}

// The Intel chip is expected to be recognised from its PCI device alone, so the recorder must show
// none of these probe writes. The stored numbers must also map back to the "Intel" brand entry and
// its "Generic" model entry.
TEST(Detection, PciDisplayStopsBeforeAnyRegisterProbe) {
  Rig r("intel", "i740");
  tvout::ChipsetDetector d(r.rec, r.s);
  d.DetectChipset();
  EXPECT_EQ(r.s.Chipset, chip::kIntel);
  EXPECT_EQ(r.s.Model, 0x7800);
  for (const char* probeWrite : {"OAK0D", "P3BF", "P3CD", "CR38", "SR06", "SR0B"}) {
    EXPECT_FALSE(r.rec.Wrote(probeWrite)) << probeWrite;
  }
  EXPECT_EQ(tvout::BrandList()[tvout::BrandPosition(r.s.Chipset)].text, "Intel");
  EXPECT_EQ(tvout::ModelList(r.s.Chipset)[tvout::ModelPosition(r.s.Model)].text, "Generic");
}

// A plain VGA card fails every probe. CR1F is preset to 0x5A and must read the same afterwards, so
// any probe that writes it has to write the old value back.
TEST(Detection, ProbesThatFailLeaveTheCardAsTheyFoundIt) {
  Rig r("vga");
  tvout::ChipsetDetector d(r.rec, r.s);
  r.card->Regs(platform::vga::Space::Crtc).Set(0x1F, 0x5A);
  r.card->Regs(platform::vga::Space::Gc).Set(0x05, 0x40);
  d.DetectChipset();
  EXPECT_EQ(r.s.Chipset, chip::kVga);
  EXPECT_EQ(r.card->Cr(0x1F), 0x5A) << "tested and written back";
}

// Each block builds a fresh card and checks one register that a probe either restores or
// deliberately leaves written.
TEST(Detection, ProbeSideEffects) {
  {  // Trident: SR0E's inverted bit is written back so the register keeps its value.
    Rig r("trident", "9000i");
    // Reading SR0B first selects the bank that SR0E is then written in. Writing 0x22 reads back as
    // 0x20, so the card flips bit 1 on write; detection must leave it reading 0x20.
    r.card->ReadIndexed(0x3C4, 0x0B);  // new bank
    r.card->WriteIndexed(0x3C4, 0x0E, 0x20 ^ 0x02);
    ASSERT_EQ(r.card->ReadIndexed(0x3C4, 0x0E), 0x20);
    tvout::ChipsetDetector d(r.rec, r.s);
    d.DetectChipset();
    EXPECT_EQ(r.s.Chipset, chip::kTrident);
    EXPECT_EQ(r.card->ReadIndexed(0x3C4, 0x0E), 0x20);
  }
  {  // Cirrus: the extensions stay open.
    Rig r("cirrus");
    tvout::ChipsetDetector d(r.rec, r.s);
    d.DetectChipset();
    // Once the extensions are open, SR06 reads 0x12, and detection must leave it that way.
    EXPECT_EQ(r.card->ReadIndexed(0x3C4, 0x06), 0x12);
  }
  {  // UMC: the key stays in.
    Rig r("umc");
    tvout::ChipsetDetector d(r.rec, r.s);
    d.DetectChipset();
    // The value the UMC probe writes to port 3BF must still be there after detection.
    EXPECT_EQ(r.card->Port(0x3BF), 0xAC);
  }
  {  // Western Digital: GR0F back to what it was; S3's CR38 and the Tseng key stay written.
    Rig r("wd", "wd90c30");
    // GR0F is preset to 2; the Western Digital probe changes it and must leave it at 2 again.
    r.card->Regs(platform::vga::Space::Gc).Set(0x0F, 0x02);
    tvout::ChipsetDetector d(r.rec, r.s);
    d.DetectChipset();
    EXPECT_EQ(r.card->Gr(0x0F), 0x02);
  }
  {  // A card none of the earlier probes knows passes the S3 and Tseng probes' writes.
    // The Realtek chip is recognised only after the S3 and Tseng probes have run, so their writes
    // to CR38 and to ports 3BF and 3D8 appear in the record.
    Rig r("realtek", "rtg3103");
    tvout::ChipsetDetector d(r.rec, r.s);
    d.DetectChipset();
    EXPECT_TRUE(r.rec.Wrote("CR38"));
    EXPECT_TRUE(r.rec.Wrote("P3BF"));
    EXPECT_TRUE(r.rec.Wrote("P3D8"));
  }
}

// Two recognised PCI display controllers: Detect shows the higher slot, Next the other, and
// the next press finds nothing and switches Next off.
TEST(Detection, TwoPciCardsWithNext) {
  // Both configuration mechanisms must give the same walk. Detect takes the highest-numbered
  // recognised display, slot 11; Next goes down to slot 4; a third press fails. Slot 7 has an
  // unknown vendor and slot 12 is not a display, so neither is ever chosen.
  for (auto mechanism : {PciMechanism::One, PciMechanism::Two}) {
    SCOPED_TRACE(mechanism == PciMechanism::One ? "mechanism 1" : "mechanism 2");
    Rig r("vga");
    auto& pci = r.card->Pci();
    pci.SetMechanism(mechanism);
    pci.RemoveAllDevices();
    pci.AddDevice(MakePciDevice(0, 0, 0x8086, 0x1237, kClassHostBridge));
    pci.AddDevice(MakePciDevice(0, 4, 0x1039, 0x6326, kClassVgaDisplay));
    pci.AddDevice(MakePciDevice(0, 7, 0x5333, 0x8811, kClassVgaDisplay));  // unknown vendor
    pci.AddDevice(MakePciDevice(0, 11, 0x8086, 0x7800, kClassVgaDisplay));
    pci.AddDevice(MakePciDevice(0, 12, 0x8086, 0x7000, 0x068000));  // Intel, not a display
    tvout::ChipsetDetector d(r.rec, r.s);

    d.DetectChipset();
    EXPECT_EQ(r.s.PciMechanism, mechanism == PciMechanism::One ? 1 : 2);
    EXPECT_EQ(r.s.Chipset, chip::kIntel);
    EXPECT_EQ(r.s.Model, 0x7800);
    EXPECT_EQ(r.s.ScanIndex, 11u);

    EXPECT_TRUE(d.DetectNext());
    EXPECT_EQ(r.s.Chipset, chip::kSis);
    EXPECT_EQ(r.s.Model, 0x6326);
    EXPECT_EQ(r.s.ScanIndex, 4u);

    EXPECT_FALSE(d.DetectNext()) << "Next goes off at slot 0";
    EXPECT_EQ(r.s.Chipset, chip::kSis) << "nothing new found";
    // After running past slot 0 the scan is not left at 0: ScanIndex ends at 512 under mechanism 1
    // and at 16 under mechanism 2.
    EXPECT_EQ(r.s.ScanIndex, mechanism == PciMechanism::One ? 512u : 16u);
  }
}

// On the rig's default bus, mechanisms 1 and 2 end the scan at index 0, and no mechanism ends it
// at 16. PciMechanism stores 1, 2 or 0.
TEST(Detection, PciMechanisms) {
  struct Case {
    PciMechanism m;
    std::uint8_t expect;
    std::uint32_t scanIndex;
  } cases[] = {{PciMechanism::One, 1, 0}, {PciMechanism::Two, 2, 0}, {PciMechanism::None, 0, 16}};
  for (const auto& c : cases) {
    Rig r("vga");
    r.card->Pci().SetMechanism(c.m);
    tvout::ChipsetDetector d(r.rec, r.s);
    d.DetectChipset();
    EXPECT_EQ(r.s.PciMechanism, c.expect);
    EXPECT_EQ(r.s.Chipset, chip::kVga);
    EXPECT_EQ(r.s.ScanIndex, c.scanIndex) << "last present slot visited";
  }
  // The mechanism is probed once per process: a machine that stopped answering mechanism 1
  // is still scanned with it (a new probe would have found none and scanned 16 slots).
  Rig r("vga");
  tvout::ChipsetDetector d(r.rec, r.s);
  d.DetectChipset();
  ASSERT_EQ(r.s.PciMechanism, 1);
  // The same detector runs a second time after the bus stops answering mechanism 1. The stored
  // mechanism must stay 1, and the scan must end at 512 as it does under mechanism 1.
  r.card->Pci().SetMechanism(PciMechanism::None);
  d.DetectChipset();
  EXPECT_EQ(r.s.PciMechanism, 1);
  EXPECT_EQ(r.s.ScanIndex, 512u);
}

// Device 6300 is stored as model 768 (0x0300) and gets the clocking word 0x0109. Applying PAL must
// then write both of its extension registers, SR0C and SR0A.
TEST(Detection, SisDevice6300IsTheSis300) {
  Rig r("sis", "6300");
  tvout::ChipsetDetector d(r.rec, r.s);
  d.DetectChipset();
  ASSERT_EQ(r.s.Chipset, chip::kSis);
  ASSERT_EQ(r.s.Model, 768);
  EXPECT_EQ(tvout::ChipsetUnitFor(r.s.Chipset).StandardClockingWord(r.s.Model), 0x0109);
  r.Standard(true);
  r.Apply();
  EXPECT_TRUE(r.rec.Wrote("SR0C")) << "horizontal extension step";
  EXPECT_TRUE(r.rec.Wrote("SR0A")) << "vertical extension step";
  // Bit 8 of VBlankEnd goes to bit 4 and bit 4 of VSyncEnd goes to bit 6. For example, VBlankEnd
  // 0x120 gives 0x10 and VSyncEnd 0x1C gives 0x40, so SR0A holds 0x50.
  EXPECT_EQ(r.card->Sr(0x0A), ((r.s.VBlankEnd >> 8) & 1) << 4 | (r.s.VSyncEnd & 0x10) << 2);
}

// Chipset and model are set by hand, then FindChipsetDevice searches for a matching device. Model
// 0 finds the rig's ATI device, sets AtiIoBase to 0xD000 and keeps ScanIndex. A model the machine
// lacks fails and clears AtiIoBase. A scan already at 0 fails at once, and so does a machine with
// no ATI device.
TEST(Detection, FindChipsetDevice) {
  Rig r("ati");
  // Bus 2, device 0 is slot 64, assuming 32 devices per bus (2 × 32 + 0).
  r.card->Pci().AddDevice(MakePciDevice(2, 0, 0x8086, 0x7800, kClassVgaDisplay));  // slot 64
  tvout::ChipsetDetector d(r.rec, r.s);

  r.s.Chipset = chip::kAti;
  r.s.Model = 0;
  // Starting at 300, above slot 64, the downward search has to pass the Intel display before it
  // reaches the ATI device.
  r.s.ScanIndex = 300;
  EXPECT_TRUE(d.FindChipsetDevice()) << "found behind the Intel card";
  EXPECT_EQ(r.s.Chipset, chip::kAti);
  EXPECT_EQ(r.s.AtiIoBase, 0xD000);
  EXPECT_EQ(r.s.ScanIndex, 300u) << "kept";

  r.s.Chipset = chip::kAti;
  r.s.Model = 0x4758;  // a model not in the machine
  EXPECT_FALSE(d.FindChipsetDevice());
  EXPECT_EQ(r.s.AtiIoBase, 0);

  r.s.Chipset = chip::kAti;
  r.s.Model = 0;
  r.s.ScanIndex = 0;
  r.s.AtiIoBase = 0x1234;
  EXPECT_FALSE(d.FindChipsetDevice()) << "a scan already at slot 0 fails at once";
  EXPECT_EQ(r.s.AtiIoBase, 0);
  EXPECT_EQ(r.s.ScanIndex, 0u);

  Rig plain("vga");
  tvout::ChipsetDetector none(plain.rec, plain.s);
  plain.s.Chipset = chip::kAti;
  EXPECT_FALSE(none.FindChipsetDevice());
  EXPECT_EQ(plain.s.AtiIoBase, 0);
}

// Stored numbers map to list indexes. Chipsets 0 and 1 both map to the first brand, 13 maps to the
// last of the 12 brands, and 77 maps to -1. Model positions do not depend on the chipset: 6, 17,
// 768, 3000 and 13104 all map to position 1, while unlisted models such as 210 or 0x7800 map to 0.
// An unknown chipset's model list has a single entry.
TEST(Detection, BrandAndModelPositions) {
  EXPECT_EQ(tvout::BrandList().size(), 12u);
  EXPECT_EQ(tvout::BrandPosition(0), 0);
  EXPECT_EQ(tvout::BrandPosition(1), 0);
  EXPECT_EQ(tvout::BrandPosition(13), 11);
  EXPECT_EQ(tvout::BrandPosition(77), -1);
  struct Case {
    std::uint16_t model;
    int position;
  } cases[] = {{0, 0},     {1, 1},   {6, 1},   {16, 1},  {17, 1},    {768, 1}, {3000, 1},
               {13104, 1}, {5, 2},   {19, 2},  {67, 2},  {4000, 2},  {49, 3},  {83, 3},
               {243, 3},   {192, 4}, {209, 4}, {210, 0}, {0x7800, 0}};
  for (const auto& c : cases) EXPECT_EQ(tvout::ModelPosition(c.model), c.position) << c.model;
  EXPECT_EQ(tvout::ModelList(chip::kWesternDigital)[1].text, "WD90C30");
  EXPECT_EQ(tvout::ModelList(77).size(), 1u);
  // The I/O base is shown in lowercase hex with an "h" suffix.
  EXPECT_EQ(tvout::AtiModelText(0xD000), "Generic (I/O: d000h)");
}

}  // namespace
