// The ATI register-block path on the virtual ATI card: clock table, synthesizer, the block's
// timing registers and the display FIFO.

#include <gtest/gtest.h>

#include "TvRig.h"
#include "platform/vga/AtiCard.h"
#include "tvout/ChipIo.h"
#include "tvout/Detection.h"

namespace {

using tvout::AtiPath;
using tvtest::Rig;

// Detects the card (which finds the block) and reads the BIOS clock table, as choosing the
// brand in the window does.
Rig AtiRig(bool pal = true) {
  Rig r("ati");
  tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
  EXPECT_EQ(r.s.Chipset, tvout::chip::kAti);
  EXPECT_EQ(r.s.AtiIoBase, platform::vga::kAtiIoBase);
  r.engine.Ati().ReadAtiClockTable();
  r.rec.SetAtiBlock(r.s.AtiIoBase);
  r.Standard(pal);
  return r;
}

TEST(AtiPath, ClockTable1432And31GivesDividers4And123) {
  Rig r = AtiRig();
  EXPECT_EQ(r.s.AtiRefFreq, 1432);
  EXPECT_EQ(r.s.AtiRefDiv, 31);
  EXPECT_EQ(r.s.AtiXclk, 6300);
  EXPECT_EQ(r.s.AtiPostDiv, 4);
  EXPECT_EQ(r.s.AtiFeedbackDiv, 123);
}

TEST(AtiPath, ClockTableOfOtherCards) {
  struct Case {
    std::uint16_t refFreq, refDiv, xclk;
    std::uint8_t post, feedback;
  } cases[] = {
      {1432, 31, 6300, 4, 123},
      {1432, 33, 5000, 4, 131},  // q = 32.64
      {1432, 66, 5000, 2, 131},  // 4q = 261 > 255: post halved
      {2950, 21, 6000, 4, 40},   // q = 10.08
  };
  for (const auto& c : cases) {
    Rig r("ati");
    r.card->MapPhysical(platform::vga::kVideoBiosBase,
                        platform::vga::MakeAtiBios(c.refFreq, c.refDiv, c.xclk));
    r.engine.Ati().ReadAtiClockTable();
    EXPECT_EQ(r.s.AtiPostDiv, c.post) << c.refDiv;
    EXPECT_EQ(r.s.AtiFeedbackDiv, c.feedback) << c.refDiv;
  }
}

TEST(AtiPath, ClockTableWithoutAReferenceIsIgnored) {
  Rig r("ati");
  r.card->MapPhysical(platform::vga::kVideoBiosBase, platform::vga::MakeAtiBios(0, 31, 5000));
  r.s.AtiPostDiv = 4;
  r.s.AtiFeedbackDiv = 123;
  r.engine.Ati().ReadAtiClockTable();
  EXPECT_EQ(r.s.AtiRefFreq, 1432);
  EXPECT_EQ(r.s.AtiXclk, 6300);
  EXPECT_EQ(r.s.AtiFeedbackDiv, 123);
}

TEST(AtiPath, PalOn640x480Interlaced) {
  Rig r = AtiRig();
  r.Apply();
  // Horizontal: entry 5 into the block, no CRTC timing register written.
  EXPECT_EQ(r.card->IoDword(0x00), (79u << 16) | 113u);
  EXPECT_EQ(r.card->IoDword(0x04), ((8u | 0x20u) << 16) | 90u);
  for (const char* reg : {"CR00", "CR04", "CR06", "CR12", "CR13", "MISC", "SR01"}) {
    EXPECT_FALSE(r.rec.Wrote(reg)) << reg;
  }
  EXPECT_EQ(r.card->Sr(0x00), 0x00) << "the sequencer stays stopped";
  // Frame-line counting doubles the vertical values; the total goes in as 626.
  EXPECT_EQ(r.s.VDisplayEnd, 479);
  EXPECT_EQ(r.s.VSyncStart, 532);
  EXPECT_EQ(r.s.VSyncEnd, 540);
  EXPECT_EQ(r.s.VTotal, 623);
  EXPECT_EQ(r.card->IoDword(0x08) & 0xFFFF, 626u);
  EXPECT_EQ(r.card->IoDword(0x08) >> 16, 479u);
  EXPECT_EQ(r.card->IoDword(0x0C), ((8u | 0x20u) << 16) | 532u);
  EXPECT_TRUE(r.card->IoByte(0x1C) & 0x02);
  EXPECT_EQ(r.card->IoWord(0x16) >> 6, 80u) << "pitch 80 read as 40, doubled for interlace";
  // Clock 3: feedback 123, post divider 8 (the clocking word halves), selected.
  EXPECT_EQ(r.card->Ext(0x0A), 123);
  EXPECT_EQ(r.card->Ext(0x06) >> 6, 3);
  EXPECT_EQ(r.card->IoByte(0x90), 0x03);
  EXPECT_EQ(r.s.AtiPostDivInUse, 8);
  EXPECT_EQ(r.s.AtiPllFactor, 2);

  const auto rates = r.card->Measure();
  EXPECT_TRUE(rates.interlaced);
  EXPECT_NEAR(rates.hfreqHz, 15625, 156.25);
  EXPECT_NEAR(rates.vfreqHz, 50, 0.5);
}

TEST(AtiPath, ProgressiveDoublesTheOffsetTwice) {
  Rig r = AtiRig();
  r.s.Interlaced = 0;
  r.Apply();
  EXPECT_EQ(r.card->IoWord(0x16) >> 6, 160u) << "40 read, x2 for no interlace, x2 by the fit";
  EXPECT_FALSE(r.card->IoByte(0x1C) & 0x02);
  EXPECT_EQ(r.s.VDisplayEnd, 239);
  EXPECT_EQ(r.card->IoDword(0x08) & 0xFFFF, 314u);
}

TEST(AtiPath, PitchLowBitsAreKept) {
  Rig r = AtiRig();
  r.card->SetIoByte(0x16, static_cast<std::uint8_t>(r.card->IoByte(0x16) | 0x2A));
  r.Apply();
  EXPECT_EQ(r.card->IoByte(0x16) & 0x3F, 0x2A);
}

TEST(AtiPath, SyncPolarityHasNoEffect) {
  Rig a = AtiRig(), b = AtiRig();
  b.s.PolarityMask = tvout::kPolarityPositive;
  a.Apply();
  b.Apply();
  EXPECT_EQ(a.card->Misc(), b.card->Misc());
  EXPECT_EQ(a.card->IoDword(0x04), b.card->IoDword(0x04));
  EXPECT_TRUE(a.card->IoDword(0x04) & (1u << 21));
  EXPECT_TRUE(a.card->IoDword(0x0C) & (1u << 21));
}

TEST(AtiPath, HalvingClockingWordDoublesThePostDivider) {
  // 1024 wide: clocking word 0101h (no halving) against 640 wide: 0109h.
  for (bool halved : {true, false}) {
    Rig r("ati", "", {halved ? 640 : 1024, halved ? 480 : 768, 8, tvtest::ScanKind::Progressive});
    tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
    r.engine.Ati().ReadAtiClockTable();
    r.Standard(true);
    r.Apply();
    EXPECT_EQ(r.s.AtiPostDivInUse, halved ? 8 : 4);
    EXPECT_EQ(r.card->Ext(0x06) >> 6, halved ? 3 : 2);
  }
}

// The FIFO values for 8 bits per pixel, clock 1420 (10 kHz), memory clock 6300, memory type 4,
// timing bytes 25h/03h, worked out by hand: ratio 35.49, precision 6, xclks 1135, on 56,
// off 1099, latency 10.
TEST(AtiPath, DisplayFifo) {
  Rig r = AtiRig();
  r.Apply();
  EXPECT_EQ(r.card->IoWord(0x20), 0x8000 | 1135) << "bit 15 kept";
  EXPECT_EQ(r.card->IoWord(0x22), 10 | 6 << 4);
  EXPECT_EQ(r.card->IoDword(0x24), 56u << 16 | 1099u);
}

TEST(AtiPath, UnsoundFifoCasesLeaveTheFifoAlone) {
  struct Case {
    const char* name;
    std::uint16_t xclk;       // memory clock in the BIOS
    bool clearPllFactor;      // bit 3 of synthesizer register 0Bh
    std::uint8_t pixelWidth;  // byte 1Dh
    AtiPath::DspResult result;
  } cases[] = {
      {"no PLL factor", 6300, true, 2, AtiPath::DspResult::SkippedNoPllFactor},
      {"ratio below 4", 600, false, 2, AtiPath::DspResult::SkippedLowRatio},
      {"precision 7", 13000, false, 2, AtiPath::DspResult::SkippedPrecision7},
      {"no pixel width", 6300, false, 0, AtiPath::DspResult::SkippedDivisionByZero},
      {"sound", 6300, false, 2, AtiPath::DspResult::Written},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r("ati");
    r.card->MapPhysical(platform::vga::kVideoBiosBase,
                        platform::vga::MakeAtiBios(1432, 31, c.xclk));
    tvout::ChipsetDetector(r.rec, r.s).DetectChipset();
    r.engine.Ati().ReadAtiClockTable();
    if (c.clearPllFactor) {
      r.card->Regs(platform::vga::Space::Ext).Set(0x0B, r.card->Ext(0x0B) & ~0x08);
    }
    r.card->SetIoByte(0x1D, c.pixelWidth);
    const std::uint32_t fifo20 = r.card->IoDword(0x20), fifo24 = r.card->IoDword(0x24);
    // The clock as the engine programs it, then the FIFO.
    r.engine.Ati().ProgramAtiClock(0x0109);
    EXPECT_EQ(r.engine.Ati().ProgramAtiDsp(), c.result);
    if (c.result != AtiPath::DspResult::Written) {
      EXPECT_EQ(r.card->IoDword(0x20), fifo20);
      EXPECT_EQ(r.card->IoDword(0x24), fifo24);
    } else {
      EXPECT_NE(r.card->IoDword(0x24), fifo24);
    }
  }
}

}  // namespace
