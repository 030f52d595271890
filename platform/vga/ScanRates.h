#pragma once
// Scan rates from VGA CRTC registers: line rate from the dot clock, the dots per character clock
// (SR1 bit 0) and the horizontal total; field rate from the vertical total, CR17's line-count
// halving and the chip's interlace. Shared by the virtual card and the real-port backend.

#include <array>
#include <cstdint>

#include "platform/PortIo.h"
#include "platform/vga/ChipProfile.h"

namespace platform::vga {

struct CrtcSnapshot {
  std::array<std::uint8_t, 0x19> cr{};
  std::uint8_t sr1 = 0;
  std::uint8_t misc = 0;
  std::uint8_t gr6 = 0;
};

// dotClockHz is the clock selected by the miscellaneous output register after any chip divider;
// SR1 bit 3 halves it here.
ScanRates ComputeVgaScanRates(const CrtcSnapshot& regs, double dotClockHz, Interlace interlace);

// The standard VGA reading of a real card through its ports (index registers are restored).
// Only clock selects 0 and 1 have a known frequency; nullopt otherwise.
std::optional<ScanRates> MeasureStandardVga(PortIo& io);

}  // namespace platform::vga
