#pragma once
// The TV engine state: one set of variables for the whole process, shared by the timing engine,
// the chipset units, detection, the ATI path and the TV-output window, under the names those
// parts use. There is no locking: everything runs on the main thread.
//
// The program uses the one instance ProcessTvState(); tests give each engine a fresh TvState.

#include <array>
#include <cstdint>

namespace tvout {

// One horizontal table entry, in character clocks: blank start, sync start, sync width, blank
// width, total.
struct HorizontalEntry {
  std::uint8_t HBS, HRS, SW, BW, HT;
  friend bool operator==(const HorizontalEntry&, const HorizontalEntry&) = default;
};
// One vertical table row: lines shown in a field, the line the vertical sync starts on.
struct VerticalRow {
  std::uint16_t L, S;
  friend bool operator==(const VerticalRow&, const VerticalRow&) = default;
};
using HorizontalTableArray = std::array<HorizontalEntry, 16>;
using VerticalTableArray = std::array<VerticalRow, 10>;

extern const HorizontalTableArray PalHorizontalTable;
extern const HorizontalTableArray NtscHorizontalTable;
extern const VerticalTableArray PalVerticalTable;
extern const VerticalTableArray NtscVerticalTable;

// The most lines one field can show; also L of the last vertical row.
constexpr unsigned kMaxFieldLines = 320;

constexpr std::uint8_t kStandardPal = 0x63;
constexpr std::uint8_t kStandardNtsc = 0x64;
constexpr std::uint16_t kPalFieldLines = 313;
constexpr std::uint16_t kNtscFieldLines = 263;
constexpr std::uint8_t kPolarityNegative = 0x33;  // sync polarity bits cleared
constexpr std::uint8_t kPolarityPositive = 0xF3;  // sync polarity bits kept

struct TvState {
  // Chipset and options, set by the window and detection.
  std::uint8_t Chipset = 0;
  std::uint16_t Model = 0;
  std::uint16_t CrtcPort = 0x3D4;
  std::uint8_t TvMode = 0;
  std::uint8_t StandardCode = 0;
  std::uint16_t FieldLines = kPalFieldLines;
  std::uint8_t PolarityMask = kPolarityNegative;
  std::uint8_t Interlaced = 1;
  std::uint16_t OddOrEvenSyncSize = 0;
  HorizontalTableArray HorizontalTable{};
  VerticalTableArray VerticalTable{};

  // Horizontal shadow, in character clocks, as register values.
  std::uint8_t HTotal = 0, HDisplayEnd = 0, HBlankStart = 0, HBlankEnd = 0;
  std::uint8_t HSyncStart = 0, HSyncEnd = 0;
  std::uint8_t BlankWidth = 0, SyncWidth = 0;
  // Vertical shadow, in lines, as register values.
  std::uint16_t VTotal = 0, VDisplayEnd = 0, VBlankStart = 0, VBlankEnd = 0;
  std::uint16_t VSyncStart = 0, VSyncEnd = 0;
  std::uint8_t MiscShadow = 0;
  std::uint8_t FrameCountInterlace = 0;

  // PCI detection.
  std::uint8_t PciMechanism = 0;  // 0 not yet probed or none, 1, 2
  std::uint32_t ScanIndex = 512;  // the slot the scan continues below

  // ATI register-block path.
  std::uint16_t AtiIoBase = 0;
  std::uint16_t AtiRefFreq = 1432;
  std::uint16_t AtiRefDiv = 31;
  std::uint16_t AtiXclk = 6300;
  std::uint8_t AtiPostDiv = 0;
  std::uint8_t AtiFeedbackDiv = 0;
  std::uint8_t AtiPostDivInUse = 0;  // AtiPostDiv, doubled for a halved dot clock
  std::uint8_t AtiPllFactor = 0;
};

// The process's engine state. Main thread only.
TvState& ProcessTvState();

}  // namespace tvout
