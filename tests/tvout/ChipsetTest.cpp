// Each chipset's steps on its virtual chip: PAL timings on a 640x480 desktop after detection,
// and the special cases of single chips.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TvRig.h"
#include "tvout/ChipIo.h"
#include "tvout/Detection.h"

namespace {

using tvtest::DisplayMode;
using tvtest::Rig;
using tvtest::ScanKind;
namespace chip = tvout::chip;

// A register as a program reads it through the ports: "CR42", "SR0D", "GR0C", "OAK14",
// "P3BF", "MISC".
unsigned Peek(platform::PortIo& io, const std::string& name) {
  const auto index =
      static_cast<std::uint8_t>(std::strtoul(name.c_str() + name.size() - 2, nullptr, 16));
  const std::uint8_t misc = io.In8(0x3CC);
  if (name == "MISC") return misc;
  if (name.rfind("CR", 0) == 0) return io.ReadIndexed((misc & 1) ? 0x3D4 : 0x3B4, index);
  if (name.rfind("SR", 0) == 0) return io.ReadIndexed(0x3C4, index);
  if (name.rfind("GR", 0) == 0) return io.ReadIndexed(0x3CE, index);
  if (name.rfind("OAK", 0) == 0) return io.ReadIndexed(0x3DE, index);
  if (name.rfind("P", 0) == 0) {
    return io.In8(static_cast<std::uint16_t>(std::strtoul(name.c_str() + 1, nullptr, 16)));
  }
  ADD_FAILURE() << "unknown register " << name;
  return 0;
}

struct Bits {
  const char* reg;
  unsigned mask, value;
};

struct ChipCase {
  const char* chipset;
  const char* model;
  std::vector<Bits> expect;
  unsigned offset;       // CR13 afterwards (the driver's is 80)
  unsigned vDisplayEnd;  // 239, or 479 for chips whose CRTC counts frame lines
  double khz, hz;        // what the card then sends
};

const std::vector<ChipCase>& ChipCases() {
  static const std::vector<ChipCase> cases = {
      {"vga", "", {{"MISC", 0x0C, 0x04}, {"SR01", 0x09, 0x09}}, 160, 239, 15.665, 50.05},
      {"s3",
       "vision864",
       {{"CR42", 0x20, 0x20}, {"CR3C", 0xFF, 54}, {"SR15", 0x10, 0x00}, {"SR01", 0x09, 0x09}},
       80,
       239,
       15.665,
       50.13},
      {"s3",
       "trio64",
       {{"CR42", 0x20, 0x20}, {"SR15", 0x33, 0x10}, {"SR01", 0x09, 0x01}},
       80,
       239,
       15.665,
       50.13},
      {"trident",
       "9000i",
       {{"CR1E", 0x04, 0x04}, {"SR0D", 0x02, 0x02}, {"SR01", 0x09, 0x01}},
       160,
       239,
       15.665,
       50.13},
      {"trident", "8800br", {{"CR1E", 0x04, 0x04}, {"SR0D", 0x07, 0x02}}, 160, 239, 15.665, 50.13},
      {"trident", "3dimage", {{"SR11", 0xFF, 0x92}, {"CR1E", 0x04, 0x04}}, 160, 239, 15.665, 50.13},
      {"cirrus",
       "",
       {{"SR06", 0xFF, 0x12},
        {"CR1A", 0x01, 0x01},
        {"CR19", 0xFF, 54},
        {"SR0E", 0x7F, 0x5B >> 1},
        {"SR1E", 0xFF, 0x2F},
        {"MISC", 0x0C, 0x0C}},
       80,
       239,
       15.494,
       49.58},
      {"oak",
       "oti087",
       {{"OAK14", 0x80, 0x80}, {"OAK15", 0xFF, 54}, {"OAK0D", 0x20, 0x00}},
       80,
       239,
       15.665,
       50.13},
      // The OTI037 never interlaces and its half clock falls back to dot clock 0.
      {"oak",
       "oti037",
       {{"OAK14", 0x80, 0x00}, {"OAK0D", 0x20, 0x20}, {"MISC", 0x0C, 0x00}},
       160,
       239,
       13.924,
       44.49},
      {"tseng",
       "et4000",
       {{"P3BF", 0xFF, 0x03}, {"CR35", 0x8F, 0x80}, {"SR07", 0x41, 0x01}},
       80,
       479,
       15.665,
       50.13},
      // Without CR33: interlace through CR25 and field-line counting.
      {"tseng", "et3000", {{"CR25", 0x8F, 0x80}, {"SR07", 0x40, 0x40}}, 80, 239, 15.665, 50.13},
      {"realtek",
       "rtg3103",
       {{"CR19", 0x01, 0x01}, {"CR1A", 0x10, 0x00}, {"SR01", 0x09, 0x09}},
       160,
       239,
       15.665,
       50.13},
      {"realtek",
       "rtg3106",
       {{"CR19", 0x01, 0x01}, {"CR1A", 0x10, 0x10}, {"GR0B", 0x01, 0x01}},
       160,
       239,
       15.665,
       50.13},
      {"umc",
       "",
       {{"P3BF", 0xFF, 0xAC}, {"SR09", 0x80, 0x80}, {"SR07", 0x01, 0x00}, {"CR2F", 0x01, 0x01}},
       160,
       239,
       15.665,
       50.13},
      {"wd",
       "wd90c30",
       {{"GR0C", 0x02, 0x02}, {"CR2E", 0x11, 0x01}, {"CR2D", 0xFF, 0x20 | 53}, {"CR2C", 0xFF, 54}},
       80,
       239,
       15.665,
       50.13},
      {"wd", "wd90c00", {{"GR0C", 0x02, 0x00}}, 80, 239, 15.665, 50.13},
      {"sis",
       "6326",
       {{"SR05", 0xFF, 0xA1}, {"SR2A", 0x80, 0x80}, {"SR06", 0x20, 0x20}, {"SR0E", 0x0F, 0x00}},
       160,
       239,
       15.665,
       50.13},
      {"sis", "300", {{"SR2A", 0x80, 0x00}, {"SR06", 0x20, 0x20}}, 160, 239, 15.665, 50.13},
      {"intel",
       "i740",
       {{"CR80", 0x03, 0x03}, {"CR70", 0xFF, 0x80 | 54}, {"CR41", 0xFF, 0}},
       160,
       479,
       15.665,
       50.13},
  };
  return cases;
}

TEST(Chipsets, PalOn640x480AfterDetection) {
  for (const auto& c : ChipCases()) {
    SCOPED_TRACE(std::string(c.chipset) + ":" + c.model);
    Rig r(c.chipset, c.model);
    tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
    r.Standard(true);
    r.Apply();
    for (const auto& b : c.expect) {
      EXPECT_EQ(Peek(*r.card, b.reg) & b.mask, b.value) << b.reg;
    }
    EXPECT_EQ(r.card->Cr(0x13), c.offset);
    EXPECT_EQ(r.VDisplayEnd(), c.vDisplayEnd);
    EXPECT_EQ(r.s.FrameCountInterlace, 0) << "reset after every application";
    const auto rates = r.card->Measure();
    EXPECT_NEAR(rates.hfreqHz / 1000, c.khz, c.khz * 0.002);
    EXPECT_NEAR(rates.vfreqHz, c.hz, c.hz * 0.002);
  }
}

// Chips whose CRTC counts frame lines get every vertical value doubled.
TEST(Chipsets, FrameCountingDoublesTheVerticalValues) {
  for (const char* c : {"intel", "tseng"}) {
    SCOPED_TRACE(c);
    Rig r(c);
    tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
    r.Standard(true);
    r.Apply();
    EXPECT_EQ(r.s.VDisplayEnd, 479);
    EXPECT_EQ(r.s.VSyncStart, 532);
    EXPECT_EQ(r.s.VBlankStart, 526);
    EXPECT_EQ(r.s.VSyncEnd, 540);
    EXPECT_EQ(r.s.VBlankEnd, 576);
    EXPECT_EQ(r.s.VTotal, 623);
  }
}

// Intel doubles the values even when its interlace bit was already on; the bit and the
// half-line position are then left alone.
TEST(Chipsets, IntelAlreadyInterlaced) {
  Rig r("intel", "i740");
  tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
  r.card->Regs(platform::vga::Space::Crtc).Set(0x70, 0x91);
  r.Standard(true);
  r.Apply();
  EXPECT_EQ(r.card->Cr(0x70), 0x91);
  EXPECT_EQ(r.s.VDisplayEnd, 479) << "480 lines fitted to 240, doubled";
  EXPECT_EQ(r.card->Cr(0x13), 160);
}

// A run that finds no row must not leave the frame-line doubling for the next one.
TEST(Chipsets, FrameCountingDoesNotOutliveARunWithoutARow) {
  Rig r("intel", "i740", {1024, 768, 8, ScanKind::Interlaced});
  tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
  r.Standard(true);
  r.Apply();  // 768 frame lines, already interlaced: 384 after the fit, no row
  EXPECT_EQ(r.s.FrameCountInterlace, 0);
  r.s.Interlaced = 0;
  r.card->SetDisplayMode({});
  r.Apply();
  EXPECT_EQ(r.s.VDisplayEnd, 239);
}

TEST(Chipsets, S3ColourModesChangeTheClocking) {
  struct Case {
    const char* model;
    int bpp;
    std::uint8_t sr1Bits;   // SR1 bits 0 and 3
    std::uint8_t sr15Half;  // SR15 bit 4
  } cases[] = {
      {"vision864", 8, 0x01, 0x00},   // 1024 wide: 0101h
      {"vision864", 15, 0x09, 0x00},  // colour mode 30h: 0109h, no half-clock step
      {"trio64", 8, 0x01, 0x00},      // 0101h, no half clock asked
      {"trio64", 16, 0x01, 0x10},     // colour mode 50h: 0101h becomes 0111h
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.bpp) + " bpp");
    Rig r("s3", c.model, {1024, 768, c.bpp, ScanKind::Progressive});
    tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
    r.Standard(true);
    r.Apply();
    EXPECT_EQ(r.card->Sr(0x01) & 0x09, c.sr1Bits);
    EXPECT_EQ(r.card->Sr(0x15) & 0x10, c.sr15Half);
    EXPECT_EQ(r.card->Cr(0x67) & 0x0C, 0) << "interlace clears CR67 bits 3:2";
  }
}

TEST(Chipsets, TridentHighColourRunsOnTheSynthesizer) {
  struct Case {
    DisplayMode mode;
    std::uint16_t word;  // written to 43C8h/43C9h
    std::uint8_t sr1Bits;
  } cases[] = {
      {{640, 480, 16, ScanKind::Progressive}, 0x0AD3, 0x01},
      {{640, 480, 24, ScanKind::Progressive}, 0x0757, 0x01},
      {{640, 480, 32, ScanKind::Progressive}, 0x04CF, 0x01},
      // 40 character clocks ask for 0119h: the halving moves from SR1 into the synthesizer.
      {{320, 240, 16, ScanKind::DoubleScan}, 0x1AD3, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::vga::DescribeDisplayMode(c.mode));
    Rig r("trident", "9000i", c.mode);
    tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
    r.Standard(true);
    r.Apply();
    EXPECT_EQ(r.card->Port(0x43C8) | r.card->Port(0x43C9) << 8, c.word);
    EXPECT_EQ((r.card->Misc() >> 2) & 3, 2);
    EXPECT_EQ(r.card->Sr(0x01) & 0x09, c.sr1Bits);
  }
  Rig r("trident", "9000i", {640, 480, 16, ScanKind::Progressive});
  tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
  r.Standard(true);
  r.Apply();
  EXPECT_NEAR(r.card->Measure().hfreqHz, 15625, 156.25);
}

TEST(Chipsets, TsengInterlaceOffForADoubleScannedMode) {
  Rig r("tseng", "et4000", {320, 240, 8, ScanKind::DoubleScan});
  tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
  r.card->Regs(platform::vga::Space::Crtc).Set(0x35, 0x80);
  r.Standard(true);
  r.Apply();
  EXPECT_EQ(r.card->Cr(0x35) & 0x80, 0);
  EXPECT_EQ(r.s.VDisplayEnd, 239) << "a progressive field";
}

TEST(Chipsets, RowOffsetHighBits) {
  // 1024 wide at 32 bits: 4096 bytes a line, offset 512; 768 lines are halved twice.
  struct Case {
    const char* chipset;
    const char* model;
    Bits high;
    unsigned cr13;
  } cases[] = {
      {"s3", "vision864", {"CR51", 0x30, 0x00}, 0x00},  // 1024 after the fit: bit 10 only
      {"intel", "i740", {"CR41", 0xFF, 0x08}, 0x00},    // doubled by interlace and fit
      {"sis", "6326", {"SR0E", 0x0F, 0x08}, 0x00},
      {"trident", "9000i", {"CR29", 0x30, 0x00}, 0x00},  // 1024: bits 9:8 are 0 (bit 10 lost)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chipset);
    Rig r(c.chipset, c.model, {1024, 768, 32, ScanKind::Progressive});
    tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
    r.Standard(true);
    r.Apply();
    EXPECT_EQ(Peek(*r.card, c.high.reg) & c.high.mask, c.high.value) << c.high.reg;
    EXPECT_EQ(r.card->Cr(0x13), c.cr13);
  }
}

}  // namespace
