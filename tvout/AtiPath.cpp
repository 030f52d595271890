/*
 * Drives the ATI register block through port I/O at the base held in the shared TvState. Timing
 * registers pack the display end in the high half and the total, with a fixed bias, in the low
 * half. The row offset sits in the upper bits of a word, and the interlace bit is set in place.
 * ReadAtiClockTable fills TvState's reference values from the BIOS image, and ProgramAtiClock
 * stores AtiPostDivInUse and AtiPllFactor. ProgramAtiDsp reads both, so it must follow them.
 */
#include "tvout/AtiPath.h"

#include <algorithm>
#include <cmath>

namespace tvout {

namespace {

// Offsets in the register block.
constexpr std::uint16_t kHTotalDisp = 0x00;
constexpr std::uint16_t kHDisplayEndByte = 0x02;
constexpr std::uint16_t kHSyncStartWidth = 0x04;
constexpr std::uint16_t kVTotalDisp = 0x08;
constexpr std::uint16_t kVDisplayEndWord = 0x0A;
constexpr std::uint16_t kVSyncStartWidth = 0x0C;
constexpr std::uint16_t kPitchWord = 0x16;
constexpr std::uint16_t kInterlaceByte = 0x1C;
constexpr std::uint8_t kInterlaceBit = 0x02;
constexpr std::uint16_t kPixelWidthByte = 0x1D;
constexpr std::uint16_t kDspConfigLow = 0x20;
constexpr std::uint16_t kDspConfigHigh = 0x22;
constexpr std::uint16_t kDspOnOff = 0x24;
constexpr std::uint16_t kClockSelect = 0x90;
constexpr std::uint16_t kPllAddress = 0x91;
constexpr std::uint16_t kPllData = 0x92;
constexpr std::uint16_t kMemTiming1 = 0xB1;
constexpr std::uint16_t kMemTiming2 = 0xB2;
constexpr std::uint16_t kMemType = 0xE4;
constexpr std::uint32_t kSyncBit21 = 0x20;  // in the width field: bit 21 of the register

constexpr std::uint8_t kPllWriteEnable = 0x02;
constexpr std::uint8_t kPllVclkControl = 0x05;
constexpr std::uint8_t kPllPostDiv = 0x06;
constexpr std::uint8_t kPllFeedback3 = 0x0A;
constexpr std::uint8_t kPllExtControl = 0x0B;
constexpr std::uint8_t kPllSpare = 0x19;

constexpr std::uint32_t kBiosBase = 0xC0000;
constexpr std::uint32_t kBiosTablePointer = 0xC0048;
constexpr double kClock1Units = 2832.2;  // 28.322 MHz in 10 kHz units

// Indexed by the low three bits of the pixel-width byte; a 0 entry makes ProgramAtiDsp skip.
constexpr int kBitsPerPixel[8] = {0, 4, 8, 16, 16, 24, 32, 0};
// Indexed by the low three bits of the memory-type register; classes 0 and 1 get latency 8 and the
// larger extra cost in ProgramAtiDsp.
constexpr int kMemoryClass[8] = {0, 0, 1, 1, 2, 2, 3, 3};

// Position of the highest set bit plus one; 1 for zero.
int Bits(std::uint32_t x) {
  // For example, Bits(5) = 3, Bits(8) = 4 and Bits(1) = 1.
  int n = 1;
  while (x > 1) x >>= 1, ++n;
  return n;
}

}  // namespace

std::uint8_t AtiPath::ReadPll(std::uint8_t reg) {
  // Reads and writes select a register the same way: the index goes in bits 7:2 of the address
  // port with kPllWriteEnable or-ed in, then the data port is accessed.
  io_.Out8(Base() + kPllAddress, static_cast<std::uint8_t>(reg << 2 | kPllWriteEnable));
  return io_.In8(Base() + kPllData);
}

void AtiPath::WritePll(std::uint8_t reg, std::uint8_t value) {
  io_.Out8(Base() + kPllAddress, static_cast<std::uint8_t>(reg << 2 | kPllWriteEnable));
  io_.Out8(Base() + kPllData, value);
}

std::uint8_t AtiPath::DisplayEndByte() {
  return io_.In8(Base() + kHDisplayEndByte);
}

void AtiPath::WriteHorizontalTimings() {
  // The horizontal total is stored plus 5, and the vertical one below plus 3. For example,
  // HDisplayEnd 79 and HTotal 95 give 0x004F0064.
  io_.Out32(Base() + kHTotalDisp,
            static_cast<std::uint32_t>(s_.HDisplayEnd) << 16 | (s_.HTotal + 5u));
  // The width is truncated to 8 bits and or-ed with kSyncBit21, then placed in bits 23:16 beside
  // the sync start in the low half.
  const auto width = static_cast<std::uint8_t>(s_.HSyncEnd - s_.HSyncStart);
  io_.Out32(Base() + kHSyncStartWidth,
            static_cast<std::uint32_t>(width | kSyncBit21) << 16 | s_.HSyncStart);
}

unsigned AtiPath::ReadDisplayLines() {
  // The register holds the index of the last displayed line, so 1 is added to give a count.
  return io_.In16(Base() + kVDisplayEndWord) + 1u;
}

unsigned AtiPath::ReadRowOffset() {
  // For example, a word of 0x1400 gives 0x50 after the shift and 40 after halving.
  return (io_.In16(Base() + kPitchWord) >> 6) >> 1;
}

void AtiPath::InterlaceStep(unsigned& lines, unsigned& offset) {
  // Any Interlaced value other than 1 only doubles the offset and touches no register.
  if (s_.Interlaced != 1) {
    offset *= 2;
    return;
  }
  s_.FrameCountInterlace = 1;
  const std::uint8_t v = io_.In8(Base() + kInterlaceByte);
  // If the block's interlace bit is already set, lines and offset are left as they are, so a
  // repeated call neither halves nor doubles them again.
  if (v & kInterlaceBit) return;
  offset *= 2;
  lines /= 2;
  io_.Out8(Base() + kInterlaceByte, v | kInterlaceBit);
}

void AtiPath::WriteRowOffset(unsigned offset) {
  const std::uint16_t v = io_.In16(Base() + kPitchWord);
  // Bits 5:0 of the old word are kept; offset << 6 is cut to 16 bits by the cast.
  io_.Out16(Base() + kPitchWord, static_cast<std::uint16_t>((v & 0x003F) | (offset << 6)));
}

void AtiPath::WriteVerticalTimings() {
  io_.Out32(Base() + kVTotalDisp,
            static_cast<std::uint32_t>(s_.VDisplayEnd) << 16 | (s_.VTotal + 3u));
  const auto width = static_cast<std::uint16_t>(s_.VSyncEnd - s_.VSyncStart);
  io_.Out32(Base() + kVSyncStartWidth,
            static_cast<std::uint32_t>(width | kSyncBit21) << 16 | s_.VSyncStart);
}

std::uint16_t AtiPath::PhysWord(std::uint32_t address) {
  std::uint32_t v = 0;
  io_.GetPhysLong(address, &v);  // a failed read leaves 0, which the checks below catch
  return static_cast<std::uint16_t>(v);
}

void AtiPath::ReadAtiClockTable() {
  // A chain of BIOS words, each an offset from kBiosBase: the word at the table pointer locates a
  // block, whose word at 10h locates the clock table.
  const std::uint16_t t = PhysWord(kBiosTablePointer);
  const std::uint16_t c = PhysWord(kBiosBase + t + 0x10);
  const std::uint16_t refFreq = PhysWord(kBiosBase + c + 0x08);
  const std::uint16_t refDiv = PhysWord(kBiosBase + c + 0x0A);
  const std::uint16_t xclk = PhysWord(kBiosBase + c + 0x12);
  if (refFreq == 0 || refDiv == 0) return;  // no usable table: keep what we had
  s_.AtiRefFreq = refFreq;
  s_.AtiRefDiv = refDiv;
  s_.AtiXclk = xclk;
  // The post divider starts at 4 and halves until post times q fits in a byte. For example, q =
  // 100 gives 400 > 255, then 200, so the post divider is 2 and the feedback divider 200.
  const double q = s_.AtiRefDiv * kClock1Units / (2.0 * s_.AtiRefFreq);
  s_.AtiPostDiv = 4;
  while (s_.AtiPostDiv * q > 255.0) s_.AtiPostDiv >>= 1;
  s_.AtiFeedbackDiv = static_cast<std::uint8_t>(std::lround(s_.AtiPostDiv * q));
}

void AtiPath::ProgramAtiClock(std::uint16_t clockingWord) {
  // The low three bits of VCLK control are set to 7 before the dividers change, and bit 2 is
  // cleared again after the feedback divider is written.
  WritePll(kPllVclkControl, static_cast<std::uint8_t>((ReadPll(kPllVclkControl) & 0xF8) | 0x07));
  s_.AtiPostDivInUse =
      (clockingWord & 0x0008) ? static_cast<std::uint8_t>(s_.AtiPostDiv << 1) : s_.AtiPostDiv;
  // n is log2 rounded up, so post dividers 1, 2, 4 and 8 put 0 to 3 into bits 7:6.
  int n = 0;
  while ((1 << n) < s_.AtiPostDivInUse) ++n;
  WritePll(kPllPostDiv, static_cast<std::uint8_t>((ReadPll(kPllPostDiv) & 0x3F) | n << 6));
  const auto ext = static_cast<std::uint8_t>(ReadPll(kPllExtControl) & 0x7F);
  WritePll(kPllExtControl, ext);
  // Bit 3 of the extension register, read after bit 7 is cleared, becomes a factor of 2 or 0;
  // ProgramAtiDsp skips when it is 0.
  s_.AtiPllFactor = (ext & 0x08) ? 2 : 0;
  WritePll(kPllFeedback3, s_.AtiFeedbackDiv);
  WritePll(kPllVclkControl, static_cast<std::uint8_t>(ReadPll(kPllVclkControl) & 0xFB));
  WritePll(kPllSpare, static_cast<std::uint8_t>(ReadPll(kPllSpare) & 0xF0));
  // The clock is selected last, after every synthesizer register is set.
  io_.Out8(Base() + kClockSelect, 0x03);
}

AtiPath::DspResult AtiPath::ProgramAtiDsp() {
  if (s_.AtiPllFactor == 0) return DspResult::SkippedNoPllFactor;
  if (s_.AtiRefDiv == 0 || s_.AtiPostDivInUse == 0) return DspResult::SkippedDivisionByZero;
  // The dot clock is computed in AtiRefFreq's units and truncated. For example, 1432 * 2 * 200 /
  // (33 * 2) = 8678.78, giving 8678.
  const double vclk =
      std::trunc(static_cast<double>(s_.AtiRefFreq * s_.AtiPllFactor * s_.AtiFeedbackDiv) /
                 (s_.AtiRefDiv * s_.AtiPostDivInUse));
  const int bpp = kBitsPerPixel[io_.In8(Base() + kPixelWidthByte) & 0x07];
  const int mc = kMemoryClass[io_.In8(Base() + kMemType) & 0x07];
  if (bpp == 0 || vclk == 0) return DspResult::SkippedDivisionByZero;
  const double ratio = (s_.AtiXclk * 64.0) / (bpp * vclk);
  const int r1 = Bits(static_cast<std::uint32_t>(ratio));
  const int r2 = Bits(static_cast<std::uint32_t>(ratio * 32.0));
  if (r1 < 3) return DspResult::SkippedLowRatio;
  // Continuing the example: with AtiXclk 6000 and 8 bpp, ratio = 384000 / 69424 ≈ 5.531, so r1 =
  // Bits(5) = 3 and r2 = Bits(176) = 8, which gives prec = max(3, 0) = 3.
  const int prec = std::clamp(std::max(r2 - 5, r1 - 3), 0, 7);
  if (prec == 7) return DspResult::SkippedPrecision7;

  // With prec 3, 256 / 5.531 = 46.28 is capped to 32, and off = 31 * 5.531 - 0.99999 ≈ 170.46.
  const double t = std::min(std::trunc(std::ldexp(1.0, prec + 5) / ratio), 32.0);
  const double off = (t - 1) * ratio - 0.99999;
  const int latency = mc <= 1 ? 8 : 10;
  const std::uint8_t b1 = io_.In8(Base() + kMemTiming1);
  const int b2 = io_.In8(Base() + kMemTiming2) & 0x07;
  // p and s are bits 1:0 and 3:2 of the first timing byte, each plus one. The page cost adds bit
  // 4, and miss takes the larger of the two costs.
  const int p = (b1 & 3) + 1;
  const int s = ((b1 >> 2) & 3) + 1;
  const int page = p + s + ((b1 >> 4) & 1);
  const int extra = mc <= 1 ? 2 : 1;
  const int miss = std::max(p + b2 + 1, page + extra);
  const double on = 3 * miss + 0.99999 + ratio + 2.0;
  // ratio becomes fixed point with 11 - prec fraction bits: 5.531 * 256 gives 1415. Its low 16
  // bits go into the low word, which keeps its old bit 15, and the rest goes beside latency and
  // precision in the high word.
  const auto xclks = static_cast<std::uint32_t>(ratio * std::ldexp(1.0, 11 - prec));

  const std::uint16_t low = io_.In16(Base() + kDspConfigLow);
  io_.Out16(Base() + kDspConfigLow, static_cast<std::uint16_t>((low & 0x8000) | (xclks & 0xFFFF)));
  io_.Out16(Base() + kDspConfigHigh,
            static_cast<std::uint16_t>((latency & 0x0F) | (prec & 7) << 4 | (xclks >> 16)));
  const double scale = std::ldexp(1.0, 6 - prec);
  // on and off are scaled by 2^(6 - prec) and truncated; with prec 3, off becomes 170.46 * 8 =
  // 1363 in the low half.
  io_.Out32(Base() + kDspOnOff,
            static_cast<std::uint32_t>(on * scale) << 16 | static_cast<std::uint32_t>(off * scale));
  return DspResult::Written;
}

}  // namespace tvout
