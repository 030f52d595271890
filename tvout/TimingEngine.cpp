/*
 * Converts the mode the display driver just set into TV timings by reading the widths, line count
 * and row offset back from the card, choosing entries from the working tables in the TvState and
 * writing the results through ChipIo (or the ATI block when the chipset selects that path).
 * ApplyTvTimings runs the steps in a fixed order: CRTC port, unlock, horizontal, then vertical,
 * because the vertical step takes its half-line position from the HTotal that the horizontal step
 * leaves in the shared state. Chipset differences are hooks on Unit(). The centering calls change
 * only the shadow values and write them back.
 */
#include "tvout/TimingEngine.h"

namespace tvout {

namespace {
// A 96-clock line with more than 768 display lines takes entry 7 and clocking word k0101; 768 or
// fewer takes entry 8 with the chip's standard word.
constexpr unsigned kLinesForEntry7 = 768;  // 96 character clocks: entry 7 above this
std::uint8_t Bit(unsigned value, int bit) {
  return static_cast<std::uint8_t>((value >> bit) & 1);
}
}  // namespace

// Maps the width in character clocks to a table entry and clocking word. At 40 and 50 clocks a
// chip whose standard word is k0111 (Cirrus returns it) gets the odd entry and k0119. Example: 96
// clocks with 1024 lines gives entry 7 and k0101, with 600 lines entry 8. Any width not listed
// yields nullopt.
std::optional<HorizontalChoice> ChooseHorizontalEntry(unsigned chars, std::uint16_t standard,
                                                      unsigned displayLines) {
  const bool halfClockChip = standard == clocking::k0111;
  switch (chars) {
    case 40:
      return HorizontalChoice{halfClockChip ? 1 : 0,
                              halfClockChip ? clocking::k0119 : clocking::k0009};
    case 50:
      return HorizontalChoice{halfClockChip ? 3 : 2,
                              halfClockChip ? clocking::k0119 : clocking::k0009};
    case 64:
      return HorizontalChoice{4, standard};
    case 80:
      return HorizontalChoice{5, standard};
    case 90:
      return HorizontalChoice{6, standard};
    case 96:
      if (displayLines > kLinesForEntry7) return HorizontalChoice{7, clocking::k0101};
      return HorizontalChoice{8, standard};
    case 100:
      return HorizontalChoice{8, standard};
    case 106:
      return HorizontalChoice{9, standard};
    case 120:
      return HorizontalChoice{10, clocking::k0101};
    case 128:
      return HorizontalChoice{11, clocking::k0101};
    case 132:
      return HorizontalChoice{12, clocking::k0000};
    case 144:
      return HorizontalChoice{13, clocking::k0101};
    case 160:
      return HorizontalChoice{14, clocking::k0101};
    case 200:
      return HorizontalChoice{15, clocking::k0101};
    default:
      return std::nullopt;
  }
}

TimingEngine::TimingEngine(platform::PortIo& io, TvState& state)
    : io_(io), s_(state), chip_(io, state), ati_(io, state) {}

// The sequencer index is read first and written back last, so code that shares that index port
// finds it unchanged.
void TimingEngine::ApplyTvTimings() {
  if (s_.TvMode != 1) return;
  const std::uint8_t seqIndex = io_.In8(port::kSeq);
  DetectCrtcPort();
  UnlockChipset();
  SetHorizontalTimings();
  SetVerticalTimings();
  io_.Out8(port::kSeq, seqIndex);
}

void TimingEngine::DetectCrtcPort() {
  // The colour bit of the misc output register selects between the colour and mono CRTC ports;
  // later steps use s_.CrtcPort.
  s_.CrtcPort = (io_.In8(port::kMiscRead) & reg::kMiscColour) ? port::kCrtcColour : port::kCrtcMono;
}

void TimingEngine::UnlockChipset() {
  // Clears the CR11 protect bit so that CR00 to CR07 accept the writes that follow, then opens the
  // chip's extensions.
  chip_.AndOrCr(reg::kCrVSyncEnd, static_cast<std::uint8_t>(~reg::kCr11Protect));
  Unit().Unlock(chip_);
}

void TimingEngine::SetHorizontalTimings() {
  // CR01 holds the clocks minus one: CR01 = 79 gives 80 clocks, hence entry 5.
  const unsigned chars = (OnAtiPath() ? ati_.DisplayEndByte() : chip_.Cr(reg::kCrHDisplayEnd)) + 1u;
  const std::uint16_t standard = Unit().StandardClockingWord(s_.Model);
  // Only 96 character clocks look at the line count (which may rewrite CR17).
  const unsigned lines = chars == 96 ? ReadDisplayLines() : 0;
  const auto choice = ChooseHorizontalEntry(chars, standard, lines);
  if (!choice) return;  // a width the tables do not know: clock and sequencer untouched
  std::uint16_t word = choice->clockingWord;

  LoadHorizontalEntry(choice->entry);

  // Reading input status 1 resets the attribute flip-flop, so the next write to the attribute port
  // is taken as an index; the palette-source bit is kept so the screen stays on.
  if (chars == 132) {  // text: line-graphics on, so the ninth dot column is not lost
    io_.In8(s_.CrtcPort + port::kInputStatus1Offset);
    io_.Out8(port::kAttr, reg::kAttrPaletteSource | reg::kArModeControl);
    const std::uint8_t v = io_.In8(port::kAttrRead);
    io_.Out8(port::kAttr, v | reg::kAr10LineGraphics);
  }

  // The clock changes only while the sequencer is held in reset; SR0 is set running again after
  // SR01 is written.
  io_.Out16(port::kSeq, 0x0000);  // SR0 := 00h: the sequencer stops
  Unit().PreClock(chip_, word);

  if (OnAtiPath()) {  // the synthesizer takes the clock; SR0 stays stopped
    ati_.ProgramAtiClock(word);
    ati_.ProgramAtiDsp();
    return;
  }

  // The clocking word's high byte is the clock select, shifted into misc bits 3:2. A mask of 0x33
  // clears bits 7:6 and 3:2, so polarity goes negative and the old select is replaced.
  const auto select = static_cast<std::uint8_t>(word >> 8);
  s_.MiscShadow = static_cast<std::uint8_t>(
      (((io_.In8(port::kMiscRead) | reg::kMiscSyncPolarity) & s_.PolarityMask) | select << 2));
  io_.Out8(port::kMiscWrite, s_.MiscShadow);
  chip_.AndOrSr(reg::kSrClockingMode, reg::kSr01KeepMask,
                static_cast<std::uint8_t>(word & clocking::kSr1Bits));
  io_.Out16(port::kSeq, 0x0300);  // SR0 := 03h: the sequencer runs
  // A nonzero half-clock nibble in the word lets the chip halve its dot clock.
  if ((word >> clocking::kHalfClockShift) & 0x0F) Unit().HalfClock(chip_);
}

void TimingEngine::LoadHorizontalEntry(int entry) {
  // at() throws for an index above 15; ChooseHorizontalEntry gives only 0 to 15.
  const HorizontalEntry& e = s_.HorizontalTable.at(entry);
  // CR00 holds the total minus five.
  s_.HTotal = static_cast<std::uint8_t>(e.HT - 5);
  Unit().AfterHorizontalTotal(chip_);
  s_.HSyncStart = e.HRS;
  // The display may not reach into the sync: an 800-pixel line (100 clocks) is cut to 96.
  std::uint8_t d = OnAtiPath() ? ati_.DisplayEndByte() : chip_.Cr(reg::kCrHDisplayEnd);
  // A zero display end is left as it is; comparing as int keeps an HRS below 4 from wrapping.
  if (d != 0 && static_cast<int>(s_.HSyncStart) - 4 <= d) {
    d = static_cast<std::uint8_t>(s_.HSyncStart - 4);
  }
  s_.HDisplayEnd = d;
  s_.HBlankStart = e.HBS;
  s_.SyncWidth = e.SW;
  s_.BlankWidth = e.BW;
  ComputeHorizontalEnds();
  WriteHorizontalTimings();
}

void TimingEngine::ComputeHorizontalEnds() {
  // Example: HBS 90, BW 20, HT 95 gives 110, not below HT, so HBlankEnd = 110 − 95 = 15. With HT
  // at 200 or more and the blank running past the total, HBlankEnd becomes HT when HBS is below
  // 193, otherwise HBS − 193.
  const unsigned sum = s_.HBlankStart + s_.BlankWidth;
  auto s = static_cast<std::uint8_t>(sum);
  if (sum <= 0xFF && s < s_.HTotal) {
    s_.HBlankEnd = s;
  } else {
    s = static_cast<std::uint8_t>(s - s_.HTotal);
    if (s_.HTotal < 200 || s_.HBlankStart < static_cast<std::uint8_t>(s_.HTotal - s_.BlankWidth)) {
      s_.HBlankEnd = s;
    } else if (s_.HBlankStart < 193) {
      s_.HBlankEnd = s_.HTotal;
    } else {
      s_.HBlankEnd = static_cast<std::uint8_t>(s_.HBlankStart - 193);
    }
  }
  // The sync end wraps at most once past the total.
  auto end = static_cast<std::uint8_t>(s_.HSyncStart + s_.SyncWidth);
  if (end >= s_.HTotal) end = static_cast<std::uint8_t>(end - s_.HTotal);
  s_.HSyncEnd = end;
  Unit().AfterHorizontalEnds(chip_);
}

void TimingEngine::WriteHorizontalTimings() {
  if (OnAtiPath()) {
    ati_.WriteHorizontalTimings();
    return;
  }
  chip_.SetCr(reg::kCrHTotal, s_.HTotal);
  chip_.SetCr(reg::kCrHDisplayEnd, s_.HDisplayEnd);
  chip_.SetCr(reg::kCrHBlankStart, s_.HBlankStart);
  chip_.SetCr(reg::kCrHSyncStart, s_.HSyncStart);
  // Blank end bits 4:0 go to CR03 and its bit 5 to CR05 bit 7; CR05 bits 4:0 take the sync end.
  chip_.AndOrCr(reg::kCrHBlankEnd, 0xE0, s_.HBlankEnd & 0x1F);
  chip_.AndOrCr(reg::kCrHSyncEnd, 0x60,
                static_cast<std::uint8_t>(((s_.HBlankEnd & 0x20) << 2) | (s_.HSyncEnd & 0x1F)));
  Unit().AfterWriteHorizontal(chip_);
}

unsigned TimingEngine::ReadDisplayLines() {
  if (OnAtiPath()) return ati_.ReadDisplayLines();
  const std::uint8_t overflow = chip_.Cr(reg::kCrOverflow);
  unsigned lines =
      (chip_.Cr(reg::kCrVDisplayEnd) | Bit(overflow, 1) << 8 | Bit(overflow, 6) << 9) + 1u;
  const std::uint8_t mode = chip_.Cr(reg::kCrModeControl);
  if (mode & reg::kCr17CountByTwo) {
    lines *= 2;
    chip_.SetCr(reg::kCrModeControl, mode & static_cast<std::uint8_t>(~reg::kCr17CountByTwo));
  }
  return lines;
}

unsigned TimingEngine::ReadRowOffset() {
  if (OnAtiPath()) return ati_.ReadRowOffset();
  const unsigned high = Unit().ReadOffsetHigh(chip_);
  // CR13 is the low byte; the chip hook supplies the high part.
  return chip_.Cr(reg::kCrOffset) | high << 8;
}

void TimingEngine::SetVerticalTimings() {
  unsigned lines = ReadDisplayLines();
  unsigned offset = ReadRowOffset();
  bool fitsOneField = false;

  if (!OnAtiPath()) {  // double scan: the ATI block has none to undo
    // 0xDF clears bit 5 (VBlankStart bit 9), which WriteVerticalTimings ORs in again. Double scan
    // (bit 7) is cleared first, or else bit 0.
    const auto r = static_cast<std::uint8_t>(chip_.Cr(reg::kCrMaxScanLine) & 0xDF);
    chip_.SetCr(reg::kCrMaxScanLine, r);
    bool cleared = false;
    if (r & reg::kCr09DoubleScan) {
      chip_.SetCr(reg::kCrMaxScanLine, r & 0x7F);
      cleared = true;
    } else if (r & 0x01) {
      chip_.SetCr(reg::kCrMaxScanLine, r & 0xFE);
      cleared = true;
    }
    if (cleared) {
      offset /= 2;
      // Example: a doubled 480-line mode gives 240, which fits one field, so interlace is turned
      // off and the interlace hooks are skipped.
      if (lines / 2 <= kMaxFieldLines) {
        Unit().InterlaceOff(chip_);
        fitsOneField = true;
      }
    }
  }

  // Plain VGA never interlaces; ATI always goes through its step, the others only when Interlaced
  // is 1. The hook may halve lines or set FrameCountInterlace.
  if (!fitsOneField && s_.Chipset != chip::kVga) {
    const auto half = static_cast<std::uint8_t>(s_.HTotal / 2);
    if (OnAtiPath()) {
      ati_.InterlaceStep(lines, offset);
    } else if (s_.Interlaced == 1) {
      Unit().Interlace(chip_, half, lines, offset);
    }
  }

  // Fit: show every other frame-buffer line when a field would hold too many.
  if (lines > kMaxFieldLines) {
    // Example: 480 lines become 240 with the offset doubled, so each field row skips a
    // frame-buffer line.
    lines /= 2;
    offset *= 2;
  }

  const VerticalRow* row = nullptr;
  for (const auto& r : s_.VerticalTable) {
    if (r.L == lines) {
      row = &r;
      break;
    }
  }
  if (!row) {                    // no row for this line count: vertical timing and offset untouched
    s_.FrameCountInterlace = 0;  // the doubling belongs to this run only
    return;
  }

  const unsigned S = row->S;
  // When a row's sync line is at or below its line count, the display end is moved to the line
  // before the sync.
  if (lines > S) lines = S - 1;

  if (OnAtiPath()) {
    ati_.WriteRowOffset(offset);
  } else {
    Unit().WriteOffsetHigh(chip_, offset >> 8);
    chip_.SetCr(reg::kCrOffset, static_cast<std::uint8_t>(offset & 0xFF));
  }

  // Example for PAL with f = 1, 240 lines and S = 270: display end 239, sync start 270, blank
  // start 267, sync end 274 (sync size 0), blank end 292, total 311.
  const unsigned f = s_.FrameCountInterlace == 1 ? 2 : 1;
  const unsigned k = s_.StandardCode == kStandardNtsc ? 14 : 18;
  s_.VDisplayEnd = static_cast<std::uint16_t>(lines * f - 1);
  s_.VSyncStart = static_cast<std::uint16_t>(S * f);
  s_.VBlankStart = static_cast<std::uint16_t>(s_.VSyncStart - 3 * f);
  s_.VSyncEnd = static_cast<std::uint16_t>((S + 4) * f - s_.OddOrEvenSyncSize);
  s_.VBlankEnd = static_cast<std::uint16_t>(s_.VSyncEnd + k * f);
  s_.VTotal = static_cast<std::uint16_t>(f == 1 ? s_.FieldLines - 2 : s_.FieldLines * 2 - 3);
  if (s_.VBlankEnd >= s_.VTotal)
    s_.VBlankEnd = static_cast<std::uint16_t>(s_.VBlankEnd - s_.VTotal);

  WriteVerticalTimings();
  // Cleared so the next run decides the frame counting afresh.
  s_.FrameCountInterlace = 0;
}

void TimingEngine::WriteVerticalTimings() {
  if (OnAtiPath()) {
    ati_.WriteVerticalTimings();
    return;
  }
  chip_.SetCr(reg::kCrVDisplayEnd, static_cast<std::uint8_t>(s_.VDisplayEnd));
  chip_.SetCr(reg::kCrVBlankStart, static_cast<std::uint8_t>(s_.VBlankStart));
  chip_.AndOrCr(reg::kCrMaxScanLine, 0xFF, static_cast<std::uint8_t>(Bit(s_.VBlankStart, 9) << 5));
  chip_.SetCr(reg::kCrVSyncStart, static_cast<std::uint8_t>(s_.VSyncStart));
  // CR11 keeps its upper nibble, including the protect bit.
  chip_.AndOrCr(reg::kCrVSyncEnd, 0xF0, static_cast<std::uint8_t>(s_.VSyncEnd & 0x4F));
  Unit().AfterVSyncEnd(chip_);
  chip_.SetCr(reg::kCrVBlankEnd, static_cast<std::uint8_t>(s_.VBlankEnd));
  chip_.SetCr(reg::kCrVTotal, static_cast<std::uint8_t>(s_.VTotal));
  // Bit 4 (0x10) is set every time; the other bits carry bits 8 and 9 of the vertical values.
  chip_.SetCr(reg::kCrOverflow,
              static_cast<std::uint8_t>(Bit(s_.VTotal, 8) | Bit(s_.VDisplayEnd, 8) << 1 |
                                        Bit(s_.VSyncStart, 8) << 2 | Bit(s_.VBlankStart, 8) << 3 |
                                        0x10 | Bit(s_.VTotal, 9) << 5 |
                                        Bit(s_.VDisplayEnd, 9) << 6 | Bit(s_.VSyncStart, 9) << 7));
  Unit().AfterWriteVertical(chip_);
}

void TimingEngine::ShiftHorizontal(int delta) {
  if (s_.TvMode == 0) return;
  // The protect bit is cleared again before CR00 to CR05 are rewritten. The shifted values wrap at
  // eight bits and the total is left unchanged.
  chip_.AndOrCr(reg::kCrVSyncEnd, static_cast<std::uint8_t>(~reg::kCr11Protect));
  for (std::uint8_t* v : {&s_.HBlankStart, &s_.HSyncStart, &s_.HSyncEnd, &s_.HBlankEnd}) {
    *v = static_cast<std::uint8_t>(*v + delta);
  }
  WriteHorizontalTimings();
}

void TimingEngine::ShiftVertical(int delta) {
  if (s_.TvMode == 0) return;
  for (std::uint16_t* v : {&s_.VBlankStart, &s_.VSyncStart, &s_.VSyncEnd, &s_.VBlankEnd}) {
    *v = static_cast<std::uint16_t>(*v + delta);
  }
  WriteVerticalTimings();
}

// Moving blanking and sync one clock later moves the picture left; CenterUp works the same way
// with lines.
void TimingEngine::CenterLeft() {
  ShiftHorizontal(+1);
}
void TimingEngine::CenterRight() {
  ShiftHorizontal(-1);
}
void TimingEngine::CenterUp() {
  ShiftVertical(+1);
}
void TimingEngine::CenterDown() {
  ShiftVertical(-1);
}

}  // namespace tvout
