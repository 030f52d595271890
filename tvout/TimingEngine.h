#pragma once
// The timing engine: turns the mode the display driver has just set into a 15 kHz PAL or NTSC
// signal by rewriting, in the card's registers, the horizontal and vertical totals, blanking and
// sync positions from the working tables, halving the dot clock, switching the chip to
// interlace when allowed, and showing every other frame-buffer line when a field would still
// hold too many. It keeps the display width and frame-buffer layout the driver chose and never
// sets a mode of its own. Chipset steps are hooks (tvout/Chipset.h); chipset 8 takes the ATI
// register-block path (tvout/AtiPath.h).
//
// Main thread only. The engine holds no state of its own: everything is in the TvState.

#include <cstdint>
#include <optional>

#include "platform/PortIo.h"
#include "tvout/AtiPath.h"
#include "tvout/ChipIo.h"
#include "tvout/Chipset.h"
#include "tvout/TvState.h"

namespace tvout {

// The table entry and clocking word for a number of character clocks per line; nullopt for a
// width the tables do not cover.
struct HorizontalChoice {
  int entry;
  std::uint16_t clockingWord;
};
std::optional<HorizontalChoice> ChooseHorizontalEntry(unsigned chars, std::uint16_t standardWord,
                                                      unsigned displayLines);

class TimingEngine {
 public:
  TimingEngine(platform::PortIo& io, TvState& state);

  // Full TV programming for the current mode; nothing while TvMode is not 1.
  void ApplyTvTimings();

  void DetectCrtcPort();
  void UnlockChipset();
  void SetHorizontalTimings();
  void LoadHorizontalEntry(int entry);
  void ComputeHorizontalEnds();
  void WriteHorizontalTimings();
  // Lines displayed, doubled (and CR17's count-by-two cleared) when the CRTC counts by two.
  unsigned ReadDisplayLines();
  unsigned ReadRowOffset();
  void SetVerticalTimings();
  void WriteVerticalTimings();

  // Centering: one character clock or line per call, only while TvMode is not 0, without any
  // bound. Lives only in the shadow values until the next ApplyTvTimings.
  void CenterLeft();
  void CenterRight();
  void CenterUp();
  void CenterDown();

  AtiPath& Ati() { return ati_; }

 private:
  bool OnAtiPath() const { return s_.Chipset == chip::kAti; }
  const ChipsetUnit& Unit() const { return ChipsetUnitFor(s_.Chipset); }
  void ShiftHorizontal(int delta);
  void ShiftVertical(int delta);

  platform::PortIo& io_;
  TvState& s_;
  ChipIo chip_;
  AtiPath ati_;
};

}  // namespace tvout
