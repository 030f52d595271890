#pragma once
// The ATI register-block path. Cards of vendor 1002h keep their CRTC timing in a 256-byte I/O
// block at AtiIoBase rather than in the VGA CRTC, take their dot clock from a clock synthesizer
// programmed through the block, and need their display FIFO recomputed for the new clock. The
// engine calls these steps in place of its own whenever Chipset is 8. The clock synthesizer's
// reference values come from the video BIOS (ReadAtiClockTable).

#include <cstdint>

#include "platform/PortIo.h"
#include "tvout/TvState.h"

namespace tvout {

class AtiPath {
 public:
  AtiPath(platform::PortIo& io, TvState& state) : io_(io), s_(state) {}

  // --- Replacements of the engine's steps ---
  // The current display end (character clocks - 1), the byte at 02h.
  std::uint8_t DisplayEndByte();
  // 00h := HDisplayEnd << 16 | (HTotal + 5); 04h := sync width | 20h << 16 | HSyncStart.
  void WriteHorizontalTimings();
  unsigned ReadDisplayLines();
  // The pitch from bits 15:6 of the word at 16h, halved.
  unsigned ReadRowOffset();
  // The interlace step: sets FrameCountInterlace and the block's interlace bit as needed.
  void InterlaceStep(unsigned& lines, unsigned& offset);
  void WriteRowOffset(unsigned offset);
  void WriteVerticalTimings();

  // --- Clock ---
  // Reads the BIOS clock table and computes the clock 3 dividers. A table whose reference
  // frequency or divider reads 0 would divide by zero; it leaves the values as they were.
  void ReadAtiClockTable();
  // Programs clock 3 from AtiPostDiv (doubled when the clocking word halves the dot clock) and
  // AtiFeedbackDiv, and selects it.
  void ProgramAtiClock(std::uint16_t clockingWord);

  enum class DspResult {
    Written,
    // The FIFO formula has no sound result; the FIFO registers are left as they were.
    SkippedNoPllFactor,     // synthesizer register 0Bh bit 3 clear: the clock would be 0
    SkippedLowRatio,        // ratio below 4
    SkippedPrecision7,      // the precision would be 7
    SkippedDivisionByZero,  // a zero divider, pixel width or clock from the card or BIOS
  };
  // Recomputes the display FIFO for the new clock.
  DspResult ProgramAtiDsp();

  // Synthesizer register access through 91h/92h.
  std::uint8_t ReadPll(std::uint8_t reg);
  void WritePll(std::uint8_t reg, std::uint8_t value);

 private:
  std::uint16_t Base() const { return s_.AtiIoBase; }
  std::uint16_t PhysWord(std::uint32_t address);

  platform::PortIo& io_;
  TvState& s_;
};

}  // namespace tvout
