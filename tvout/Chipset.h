#pragma once
// The chipset hooks of the timing engine: one generic engine, one small unit per chipset with
// the steps that chip overrides. Every hook defaults to doing nothing (standard VGA); a unit
// lives in tvout/chipsets/<Chip>.cpp with its unlock, clocking, interlace and offset steps
// together, so chips compare by opening two files.

#include <cstdint>

#include "tvout/ChipIo.h"

namespace tvout {

// Clocking word: high byte = dot-clock select for the miscellaneous output register; bits 0..3
// go into SR1 (bit 0: 8-dot characters, bit 3: dot clock / 2); bits 4..7 ask for the chip's
// half-clock step once the sequencer runs again.
namespace clocking {
constexpr std::uint16_t k0000 = 0x0000, k0009 = 0x0009, k0011 = 0x0011, k0019 = 0x0019;
constexpr std::uint16_t k0101 = 0x0101, k0109 = 0x0109, k0111 = 0x0111, k0119 = 0x0119;
constexpr std::uint16_t kSr1Bits = 0x000F;
constexpr std::uint16_t kHalfDotClock = 0x0008;
constexpr int kHalfClockShift = 4;
}  // namespace clocking

class ChipsetUnit {
 public:
  virtual ~ChipsetUnit() = default;

  // After CR11's write protection is lifted: open the extension registers.
  virtual void Unlock(ChipIo&) const {}
  // 0109h or 0111h for the current model.
  virtual std::uint16_t StandardClockingWord(std::uint16_t /*model*/) const {
    return clocking::k0109;
  }
  // With the sequencer stopped, before the miscellaneous output register is written; may
  // change the clocking word.
  virtual void PreClock(ChipIo&, std::uint16_t& /*clockingWord*/) const {}
  // After the sequencer runs again, when the clocking word asks for it.
  virtual void HalfClock(ChipIo&) const {}
  // High bits of the row offset above CR13.
  virtual unsigned ReadOffsetHigh(ChipIo&) const { return 0; }
  virtual void WriteOffsetHigh(ChipIo&, unsigned /*high*/) const {}
  // Switches the chip to interlace unless its enable bit already reads set; on enabling it
  // halves lines and, for chips that show every other line themselves, doubles offset.
  virtual void Interlace(ChipIo&, std::uint8_t /*half*/, unsigned& /*lines*/,
                         unsigned& /*offset*/) const {}
  // A double-scanned mode that fits one field: interlace off.
  virtual void InterlaceOff(ChipIo&) const {}
  // Extension steps inside the engine's procedures.
  virtual void AfterHorizontalTotal(ChipIo&) const {}
  virtual void AfterHorizontalEnds(ChipIo&) const {}
  virtual void AfterWriteHorizontal(ChipIo&) const {}
  // After CR11 got the vertical sync end: clear the chip's refresh-bandwidth bit.
  virtual void AfterVSyncEnd(ChipIo& c) const {
    c.AndOrCr(reg::kCrVSyncEnd, static_cast<std::uint8_t>(~reg::kCr11Bandwidth));
  }
  virtual void AfterWriteVertical(ChipIo&) const {}
};

// The unit for a chipset id; standard VGA for ids without a unit of their own.
const ChipsetUnit& ChipsetUnitFor(std::uint8_t chipset);

// One per file in tvout/chipsets.
const ChipsetUnit& S3Unit();
const ChipsetUnit& TridentUnit();
const ChipsetUnit& IntelUnit();
const ChipsetUnit& CirrusUnit();
const ChipsetUnit& UmcUnit();
const ChipsetUnit& WesternDigitalUnit();
const ChipsetUnit& TsengUnit();
const ChipsetUnit& SisUnit();
const ChipsetUnit& OakUnit();
const ChipsetUnit& RealtekUnit();

}  // namespace tvout
