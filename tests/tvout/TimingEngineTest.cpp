// The timing engine on the virtual card: what it writes for each kind of mode, PAL and NTSC,
// with the options, and what it leaves alone.

#include <gtest/gtest.h>

#include "TvRig.h"
#include "tvout/ChipIo.h"

namespace {

using tvtest::DisplayMode;
using tvtest::Rig;
using tvtest::ScanKind;
namespace chip = tvout::chip;

// Model number given to Chip together with chip::kS3, both in S3Rig and in the VSyncEnd bit 6
// test.
constexpr std::uint16_t kVision864 = 192;

// An S3 Vision: standard clocking word 0109h, interlace hook that does not double the offset.
Rig S3Rig(DisplayMode mode = {}, bool pal = true) {
  // Each S3 test starts from this rig, then changes fields of r.s and calls Apply, so the engine
  // reads those fields only when Apply runs.
  Rig r("s3", "vision864", mode);
  r.Chip(chip::kS3, kVision864);
  r.Standard(pal);
  return r;
}

// Fields are in the brace order of the case tables. For example, {239, 266, 263, 270, 288, 311} is
// the PAL row for a 240-line field.
struct Vertical {
  unsigned vde, vss, vbs, vse, vbe, vt;
};

// Checks each value twice: once in the engine state r.s, and once as read back from the card's
// CRTC.
void ExpectVertical(const Rig& r, const Vertical& v) {
  EXPECT_EQ(r.s.VDisplayEnd, v.vde);
  EXPECT_EQ(r.s.VSyncStart, v.vss);
  EXPECT_EQ(r.s.VBlankStart, v.vbs);
  EXPECT_EQ(r.s.VSyncEnd, v.vse);
  EXPECT_EQ(r.s.VBlankEnd, v.vbe);
  EXPECT_EQ(r.s.VTotal, v.vt);
  // ...and the same values packed into the CRTC.
  EXPECT_EQ(r.VDisplayEnd(), v.vde);
  EXPECT_EQ(r.VSyncStart(), v.vss);
  EXPECT_EQ(r.VBlankStart(), v.vbs);
  // CR11 holds only the low four bits of sync end, so 270 is compared as 270 & 0x0F = 14.
  EXPECT_EQ(r.card->Cr(0x11) & 0x0F, v.vse & 0x0F);
  // CR16 keeps only the low byte of blank end, so 288 is compared as 32.
  EXPECT_EQ(r.card->Cr(0x16), v.vbe & 0xFF);
  EXPECT_EQ(r.VTotal(), v.vt);
}

TEST(TimingEngine, Pal640x480OnS3) {
  Rig r = S3Rig();
  r.Apply();
  // Entry 5: 84, 90, 8, 22, 113.
  EXPECT_EQ(r.s.HTotal, 108);
  EXPECT_EQ(r.s.HDisplayEnd, 79);
  EXPECT_EQ(r.s.HBlankStart, 84);
  EXPECT_EQ(r.s.HBlankEnd, 106);
  EXPECT_EQ(r.s.HSyncStart, 90);
  EXPECT_EQ(r.s.HSyncEnd, 98);
  EXPECT_EQ(r.card->Cr(0x00), 108);
  EXPECT_EQ(r.card->Cr(0x01), 79);
  EXPECT_EQ(r.card->Cr(0x02), 84);
  EXPECT_EQ(r.card->Cr(0x04), 90);
  // The blank end read back is limited to six bits: 106 & 0x3F = 42.
  EXPECT_EQ(r.HBlankEnd(), 106u & 0x3F) << "six bits of blank end";
  // CR05 keeps five bits of the sync end: 98 & 0x1F = 2.
  EXPECT_EQ(r.card->Cr(0x05) & 0x1F, 98 & 0x1F);
  EXPECT_EQ(r.card->Cr(0x3B), 108) << "S3 mirrors the total in CR3B";
  // Clock select 1, negative syncs, SR1 bits 0 and 3, sequencer running again.
  EXPECT_EQ((r.card->Misc() >> 2) & 3, 1);
  EXPECT_EQ(r.card->Misc() & 0xC0, 0x00);
  EXPECT_EQ(r.card->Sr(0x01) & 0x09, 0x09);
  // An SR00 value of 03h sets both reset bits again after the engine's writes.
  EXPECT_EQ(r.card->Sr(0x00), 0x03);
  // 480 lines become an interlaced field of 240: row (240, 266).
  EXPECT_TRUE(r.card->Cr(0x42) & 0x20);
  // 108 / 2 = 54.
  EXPECT_EQ(r.card->Cr(0x3C), 54) << "half of HTotal";
  // When interlaced, the offset stays at 80. Only the progressive case in the next test doubles it
  // to 160.
  EXPECT_EQ(r.card->Cr(0x13), 80) << "S3 does not double the offset";
  ExpectVertical(r, {239, 266, 263, 270, 288, 311});
  // CR3A bit 2 is cleared.
  EXPECT_EQ(r.card->Cr(0x3A) & 0x04, 0);

  // Measure derives the rates from what the card now holds. The tolerance of 156.25 Hz is 1% of
  // 15625 Hz.
  const auto rates = r.card->Measure();
  EXPECT_NEAR(rates.hfreqHz, 15625, 156.25);
  EXPECT_NEAR(rates.vfreqHz, 50, 0.5);
  EXPECT_TRUE(rates.interlaced);
}

// Short odd/even sync takes one line off both sync end (270→269) and blank end (288→287). NTSC
// uses total 261 and HTotal 107 instead of 311 and 108.
TEST(TimingEngine, OptionsAndNtscOn640x480) {
  struct Case {
    const char* name;
    bool pal;
    std::uint8_t interlaced;
    std::uint16_t oddEven;
    bool interlaceBit;
    unsigned offset;
    Vertical v;
  } cases[] = {
      {"PAL interlaced", true, 1, 0, true, 80, {239, 266, 263, 270, 288, 311}},
      // Progressive: every other line is shown by doubling the row offset.
      {"PAL progressive", true, 0, 0, false, 160, {239, 266, 263, 270, 288, 311}},
      {"PAL short odd/even sync", true, 1, 1, true, 80, {239, 266, 263, 269, 287, 311}},
      {"NTSC interlaced", false, 1, 0, true, 80, {239, 242, 239, 246, 260, 261}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r = S3Rig({}, c.pal);
    // These fields are set after the rig is built and before Apply, which reads them.
    r.s.Interlaced = c.interlaced;
    r.s.OddOrEvenSyncSize = c.oddEven;
    r.Apply();
    EXPECT_EQ((r.card->Cr(0x42) & 0x20) != 0, c.interlaceBit);
    EXPECT_EQ(r.card->Cr(0x13), c.offset);
    ExpectVertical(r, c.v);
    EXPECT_EQ(r.s.HTotal, c.pal ? 108 : 107);
  }
}

// Each standard is checked against its nominal line and field rates with a 1% tolerance.
TEST(TimingEngine, ScanRatesOfPalAndNtsc) {
  for (bool pal : {true, false}) {
    Rig r = S3Rig({}, pal);
    r.Apply();
    const auto rates = r.card->Measure();
    const double h = pal ? 15625 : 15734.26, v = pal ? 50 : 59.94;
    EXPECT_NEAR(rates.hfreqHz, h, h * 0.01) << (pal ? "PAL" : "NTSC");
    EXPECT_NEAR(rates.vfreqHz, v, v * 0.01) << (pal ? "PAL" : "NTSC");
  }
}

// The 200-line field sits 20 lines earlier than the 240-line one (266→246 and so on), which is
// half of the 40 fewer lines. The total stays at 311.
TEST(TimingEngine, DoubleScannedModesBecomeProgressiveFields) {
  struct Case {
    DisplayMode mode;
    std::uint8_t cr9Bit;
    unsigned fieldLines;
    Vertical v;
  } cases[] = {
      {{320, 240, 8, ScanKind::DoubleScan}, 0x80, 240, {239, 266, 263, 270, 288, 311}},
      {{320, 200, 8, ScanKind::DoubleScan}, 0x01, 200, {199, 246, 243, 250, 268, 311}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::vga::DescribeDisplayMode(c.mode));
    Rig r = S3Rig(c.mode);
    // The driver must have set the double-scan bit first; otherwise the check after Apply proves
    // nothing.
    ASSERT_TRUE(r.card->Cr(0x09) & c.cr9Bit);
    const std::uint8_t offset = r.card->Cr(0x13);
    r.Apply();
    EXPECT_FALSE(r.card->Cr(0x09) & c.cr9Bit) << "double scan cleared";
    EXPECT_FALSE(r.card->Cr(0x42) & 0x20) << "progressive";
    // The offset is halved for the double scan and then doubled by the fit, so it ends where it
    // started.
    EXPECT_EQ(r.card->Cr(0x13), offset) << "halved, then doubled by the fit";
    ExpectVertical(r, c.v);
    // 40 character clocks on a 0109h chip: entry 0, dot clock 0 halved.
    EXPECT_EQ(r.s.HTotal, 96);
    EXPECT_EQ((r.card->Misc() >> 2) & 3, 0);
    EXPECT_EQ(r.card->Sr(0x01) & 0x09, 0x09);
    EXPECT_EQ(r.card->Measure().visibleLines, static_cast<int>(c.fieldLines));
  }
}

// When the lines per field match no row, the vertical timing is left as it was. For example, 240
// interlaced lines give 120 per field. 768 lines are halved twice: 768 → 384 → 192.
TEST(TimingEngine, LineCountsAndRows) {
  struct Case {
    const char* name;
    DisplayMode mode;
    std::uint8_t interlaced;
    bool interlaceBit;
    bool verticalWritten;
    unsigned vde, vss;
  } cases[] = {
      {"350 lines interlaced: 175 per field",
       {640, 350, 8, ScanKind::Progressive},
       1,
       true,
       true,
       174,
       234},
      {"240 lines interlaced: 120 match no row",
       {640, 240, 8, ScanKind::Progressive},
       1,
       true,
       false,
       0,
       0},
      {"240 lines progressive", {640, 240, 8, ScanKind::Progressive}, 0, false, true, 239, 266},
      {"1024x768: halved twice to 192",
       {1024, 768, 8, ScanKind::Progressive},
       1,
       true,
       true,
       191,
       242},
      {"1024x768 progressive: fitted to 384, no row",
       {1024, 768, 8, ScanKind::Progressive},
       0,
       false,
       false,
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r = S3Rig(c.mode);
    r.s.Interlaced = c.interlaced;
    // These values are captured before Apply so the no-row cases can show nothing moved.
    const unsigned driverVde = r.VDisplayEnd(), driverVss = r.VSyncStart();
    const std::uint8_t driverOffset = r.card->Cr(0x13);
    r.Apply();
    EXPECT_EQ((r.card->Cr(0x42) & 0x20) != 0, c.interlaceBit);
    if (c.verticalWritten) {
      EXPECT_EQ(r.VDisplayEnd(), c.vde);
      EXPECT_EQ(r.VSyncStart(), c.vss);
    } else {
      EXPECT_EQ(r.VDisplayEnd(), driverVde) << "vertical timing stays as the driver set it";
      EXPECT_EQ(r.VSyncStart(), driverVss);
      EXPECT_EQ(r.card->Cr(0x13), driverOffset) << "and so does the row offset";
      // rec logs register writes by name. CR12 and CR06 must be absent, not merely rewritten with
      // equal values.
      EXPECT_FALSE(r.rec.Wrote("CR12"));
      EXPECT_FALSE(r.rec.Wrote("CR06"));
    }
  }
}

// Width / 8 gives character clocks, which select the entry. With 96 clocks, the line count also
// matters: 576 lines take entry 8, while 800 lines take entry 7 with word 0101h.
TEST(TimingEngine, EntryAndClockingByWidth) {
  struct Case {
    DisplayMode mode;
    std::uint8_t htotal;  // entry's HT - 5 (PAL)
    int clockSelect;
    std::uint8_t sr1Bits;  // bits 0 and 3 of SR1
  } cases[] = {
      {{1024, 768, 8, ScanKind::Progressive}, 221, 1, 0x01},  // 128: entry 11, 0101h
      {{768, 576, 8, ScanKind::Progressive}, 108, 1, 0x09},   // 96, 576 lines: entry 8, 0109h
      {{768, 800, 8, ScanKind::Progressive}, 221, 1, 0x01},   // 96, 800 lines: entry 7, 0101h
      {{800, 600, 8, ScanKind::Progressive}, 108, 1, 0x09},   // 100: entry 8
      {{512, 384, 8, ScanKind::Progressive}, 108, 1, 0x09},   // 64: entry 4
      {{720, 480, 8, ScanKind::Progressive}, 108, 1, 0x09},   // 90: entry 6
      {{1280, 960, 8, ScanKind::Progressive}, 221, 1, 0x01},  // 160: entry 14
      {{400, 300, 8, ScanKind::DoubleScan}, 96, 0, 0x09},     // 50: entry 2, 0009h
      {{1056, 400, 8, ScanKind::Text}, 174, 0, 0x00},         // 132: entry 12, 0000h
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::vga::DescribeDisplayMode(c.mode));
    Rig r = S3Rig(c.mode);
    r.Apply();
    EXPECT_EQ(r.s.HTotal, c.htotal);
    EXPECT_EQ((r.card->Misc() >> 2) & 3, c.clockSelect);
    EXPECT_EQ(r.card->Sr(0x01) & 0x09, c.sr1Bits);
  }
}

// 800 pixels are 100 character clocks, but display end is cut to 95 (96 clocks) so it stays before
// sync start 99.
TEST(TimingEngine, EightHundredPixelLineIsCutToTheSync) {
  Rig r = S3Rig({800, 600, 8, ScanKind::Progressive});
  r.Apply();
  EXPECT_EQ(r.s.HSyncStart, 99);
  EXPECT_EQ(r.s.HDisplayEnd, 95) << "100 character clocks cut to 96";
  EXPECT_EQ(r.card->Cr(0x01), 95);
}

// The attribute register 10h is preset to 08h. Apply sets bit 2 and keeps bit 3, which gives 0Ch.
TEST(TimingEngine, TextModeOf132ColumnsGetsLineGraphics) {
  Rig r = S3Rig({1056, 400, 8, ScanKind::Text});
  r.card->Regs(platform::vga::Space::Attr).Set(0x10, 0x08);
  r.Apply();
  EXPECT_EQ(r.card->Ar(0x10), 0x0C);
  // After the attribute writes, the index/data flip-flop must be back at index.
  EXPECT_FALSE(r.card->AttrExpectsData()) << "index/data pairs stay in step";
}

// 175 character clocks match no entry, which is also one of the rejected counts in
// ChooseHorizontalEntry.
TEST(TimingEngine, UnknownWidthChangesNoHorizontalTimingClockOrSequencer) {
  Rig r = S3Rig({1400, 480, 8, ScanKind::Progressive});  // 175 character clocks
  const std::uint8_t misc = r.card->Misc(), sr1 = r.card->Sr(0x01);
  r.Apply();
  for (const char* reg : {"CR00", "CR01", "CR02", "CR03", "CR04", "CR05", "MISC", "SR00", "SR01"}) {
    EXPECT_FALSE(r.rec.Wrote(reg)) << reg;
  }
  EXPECT_EQ(r.card->Misc(), misc);
  EXPECT_EQ(r.card->Sr(0x01), sr1);
  // 266 is the sync start of the 240-line PAL row.
  EXPECT_EQ(r.VSyncStart(), 266u) << "the vertical step still runs";
}

// A plain VGA gets no interlace. Instead, the offset is doubled, so the same 240-line PAL row
// shows every other line.
TEST(TimingEngine, StandardVgaNeverInterlaces) {
  Rig r("vga");
  r.Chip(chip::kVga, 0);
  r.Standard(true);
  const std::uint8_t offset = r.card->Cr(0x13);
  r.Apply();
  EXPECT_EQ(r.card->Cr(0x13), offset * 2) << "the fit shows every other line";
  ExpectVertical(r, {239, 266, 263, 270, 288, 311});
  EXPECT_FALSE(r.card->Measure().interlaced);
}

// Row (175, 234) puts bit 6 into the sync end (238 = EEh): CR11 keeps it only on S3, which
// clears CR3A bit 2 instead.
TEST(TimingEngine, VSyncEndBit6) {
  // CR3A is preset to FFh on both cards, so FBh shows that only bit 2 was cleared on S3.
  for (bool s3 : {false, true}) {
    Rig r(s3 ? "s3" : "vga", "", {640, 350, 8, ScanKind::Progressive});
    r.Chip(s3 ? chip::kS3 : chip::kVga, s3 ? kVision864 : 0);
    r.Standard(true);
    r.card->Regs(platform::vga::Space::Crtc).Set(0x3A, 0xFF);
    r.Apply();
    // 238 = EEh, which has bit 6 set.
    EXPECT_EQ(r.s.VSyncEnd, 238);
    EXPECT_EQ((r.card->Cr(0x11) & 0x40) != 0, s3) << (s3 ? "s3" : "vga");
    if (s3) {
      EXPECT_EQ(r.card->Cr(0x3A), 0xFB);
    }
  }
}

TEST(TimingEngine, CountByTwoModeIsReadAsTwiceTheLines) {
  Rig r = S3Rig({1280, 1024, 8, ScanKind::Progressive});
  // The driver's CR17 bit 2 must be set before Apply. Apply clears it and counts 1024 lines.
  ASSERT_TRUE(r.card->Cr(0x17) & 0x04);
  r.Apply();
  EXPECT_FALSE(r.card->Cr(0x17) & 0x04);
  // 1024 lines: interlace 512, fit 256: row (256, 274).
  EXPECT_EQ(r.s.VDisplayEnd, 255);
  EXPECT_EQ(r.s.VSyncStart, 274);
}

TEST(TimingEngine, MonochromeCrtcPort) {
  Rig r = S3Rig();
  // Clearing Misc bit 0 moves the CRTC to port 3B4h. The engine must follow it there, which the
  // CR00 write of 108 confirms.
  r.card->SetMisc(r.card->Misc() & 0xFE);
  r.Apply();
  EXPECT_EQ(r.s.CrtcPort, 0x3B4);
  EXPECT_EQ(r.card->Cr(0x00), 108);
}

// With TvMode 0, Apply writes nothing.
TEST(TimingEngine, NothingWithoutTvModeAndSequencerIndexKept) {
  Rig r = S3Rig();
  r.s.TvMode = 0;
  r.Apply();
  EXPECT_TRUE(r.rec.Writes().empty());

  // Apply must restore the sequencer index it found at 3C4h.
  r.s.TvMode = 1;
  r.card->Out8(0x3C4, 0x02);
  r.Apply();
  EXPECT_EQ(r.card->In8(0x3C4), 0x02);
}

// CR11 bit 7 is set by the driver. Apply clears it so that CR06 (311 & 0xFF) can be written.
TEST(TimingEngine, TimingsAreWrittenEvenWhenTheDriverProtectedThem) {
  Rig r = S3Rig();
  ASSERT_TRUE(r.card->Cr(0x11) & 0x80);
  r.Apply();
  EXPECT_FALSE(r.card->Cr(0x11) & 0x80);
  EXPECT_EQ(r.card->Cr(0x06), 311 & 0xFF);
}

// Each Center call moves the positions by one and writes them straight to the card. There is no
// bound: the values wrap at their field widths, and the next Apply discards the offsets.
TEST(TimingEngine, CenteringMovesByOneWithoutBoundUntilTheNextApply) {
  Rig r = S3Rig();
  r.Apply();
  const auto h = std::array{r.s.HBlankStart, r.s.HSyncStart, r.s.HSyncEnd, r.s.HBlankEnd};
  const auto v = std::array{r.s.VBlankStart, r.s.VSyncStart, r.s.VSyncEnd, r.s.VBlankEnd};

  // CenterLeft adds one. Two CenterRight calls then leave a net of -1 on each of the four
  // horizontal positions.
  r.engine.CenterLeft();
  EXPECT_EQ(r.s.HSyncStart, h[1] + 1);
  EXPECT_EQ(r.card->Cr(0x04), h[1] + 1);
  r.engine.CenterRight();
  r.engine.CenterRight();
  EXPECT_EQ(r.s.HBlankStart, h[0] - 1);
  EXPECT_EQ(r.s.HSyncEnd, h[2] - 1);
  EXPECT_EQ(r.s.HBlankEnd, h[3] - 1);
  r.engine.CenterUp();
  EXPECT_EQ(r.s.VSyncStart, v[1] + 1);
  EXPECT_EQ(r.VSyncStart(), v[1] + 1u);
  // From +1, 300 steps down give -299, which wraps as uint16 instead of stopping.
  for (int i = 0; i < 300; ++i) r.engine.CenterDown();
  EXPECT_EQ(r.s.VBlankStart, static_cast<std::uint16_t>(v[0] - 299)) << "no limit";
  // From -1, 200 steps give +199 on an 8-bit register, so it wraps past 255.
  for (int i = 0; i < 200; ++i) r.engine.CenterLeft();
  EXPECT_EQ(r.s.HSyncStart, static_cast<std::uint8_t>(h[1] - 1 + 200)) << "wraps at 256";

  // ReapplyDisplayMode restores the driver's registers. Apply then recomputes from the entry, so
  // the centering is lost.
  r.card->ReapplyDisplayMode();
  r.Apply();
  EXPECT_EQ(r.s.HSyncStart, h[1]);
  EXPECT_EQ(r.s.VSyncStart, v[1]);

  // Without TvMode, centering neither writes nor changes the state.
  r.s.TvMode = 0;
  r.rec.Clear();
  r.engine.CenterLeft();
  r.engine.CenterUp();
  EXPECT_TRUE(r.rec.Writes().empty());
  EXPECT_EQ(r.s.HSyncStart, h[1]);
}

// The returned clocking word depends on the standard word passed in, for example 40 clocks with
// 0109h → 0009h and with 0111h → 0119h. Lines only matter at 96 clocks, where 768 is the last
// count for entry 8.
TEST(TimingEngine, ChooseHorizontalEntry) {
  struct Case {
    unsigned chars, lines;
    std::uint16_t standard;
    int entry;
    std::uint16_t word;
  } cases[] = {
      {40, 0, 0x0109, 0, 0x0009},   {40, 0, 0x0111, 1, 0x0119},   {50, 0, 0x0109, 2, 0x0009},
      {50, 0, 0x0111, 3, 0x0119},   {64, 0, 0x0111, 4, 0x0111},   {96, 768, 0x0109, 8, 0x0109},
      {96, 769, 0x0109, 7, 0x0101}, {106, 0, 0x0109, 9, 0x0109},  {120, 0, 0x0109, 10, 0x0101},
      {132, 0, 0x0111, 12, 0x0000}, {144, 0, 0x0109, 13, 0x0101}, {200, 0, 0x0109, 15, 0x0101},
  };
  for (const auto& c : cases) {
    // Arguments are character clocks, the standard's clocking word, then lines.
    auto choice = tvout::ChooseHorizontalEntry(c.chars, c.standard, c.lines);
    ASSERT_TRUE(choice) << c.chars;
    EXPECT_EQ(choice->entry, c.entry) << c.chars;
    EXPECT_EQ(choice->clockingWord, c.word) << c.chars;
  }
  // Counts below 40, above 200 (175, 256) and gaps such as 81 give no entry.
  for (unsigned chars : {0u, 39u, 81u, 175u, 256u}) {
    EXPECT_FALSE(tvout::ChooseHorizontalEntry(chars, 0x0109, 480)) << chars;
  }
}

}  // namespace
