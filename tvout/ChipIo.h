#pragma once
// Register access as the TV engine and the chipset units write it: CRxx through the CRTC port
// the engine detected, SRxx at 3C4h/3C5h, GRxx at 3CEh/3CFh, plus the port names the procedures
// use. Every access goes through the port I/O layer.

#include <cstdint>

#include "platform/PortIo.h"
#include "tvout/TvState.h"

namespace tvout {

namespace port {
constexpr std::uint16_t kAttr = 0x3C0;      // attribute index/data (write)
constexpr std::uint16_t kAttrRead = 0x3C1;  // attribute data (read)
constexpr std::uint16_t kMiscWrite = 0x3C2;
constexpr std::uint16_t kSeq = 0x3C4;
constexpr std::uint16_t kMiscRead = 0x3CC;
constexpr std::uint16_t kGc = 0x3CE;
constexpr std::uint16_t kCrtcColour = 0x3D4;
constexpr std::uint16_t kCrtcMono = 0x3B4;
constexpr std::uint16_t kInputStatus1Offset = 6;  // from the CRTC index port
constexpr std::uint16_t kModeControlOffset = 4;   // from the CRTC index port
}  // namespace port

// The chipset ids of the brand list.
namespace chip {
constexpr std::uint8_t kVga = 1;
constexpr std::uint8_t kRealtek = 2;
constexpr std::uint8_t kS3 = 3;
constexpr std::uint8_t kCirrus = 4;
constexpr std::uint8_t kTseng = 5;
constexpr std::uint8_t kAti = 8;
constexpr std::uint8_t kIntel = 9;
constexpr std::uint8_t kUmc = 12;
constexpr std::uint8_t kWesternDigital = 13;
constexpr std::uint8_t kSis = 14;
constexpr std::uint8_t kOak = 20;
constexpr std::uint8_t kTrident = 60;
}  // namespace chip

// Standard register indexes the engine names.
namespace reg {
constexpr std::uint8_t kCrHTotal = 0x00;
constexpr std::uint8_t kCrHDisplayEnd = 0x01;
constexpr std::uint8_t kCrHBlankStart = 0x02;
constexpr std::uint8_t kCrHBlankEnd = 0x03;
constexpr std::uint8_t kCrHSyncStart = 0x04;
constexpr std::uint8_t kCrHSyncEnd = 0x05;
constexpr std::uint8_t kCrVTotal = 0x06;
constexpr std::uint8_t kCrOverflow = 0x07;
constexpr std::uint8_t kCrMaxScanLine = 0x09;
constexpr std::uint8_t kCrVSyncStart = 0x10;
constexpr std::uint8_t kCrVSyncEnd = 0x11;
constexpr std::uint8_t kCrVDisplayEnd = 0x12;
constexpr std::uint8_t kCrOffset = 0x13;
constexpr std::uint8_t kCrVBlankStart = 0x15;
constexpr std::uint8_t kCrVBlankEnd = 0x16;
constexpr std::uint8_t kCrModeControl = 0x17;
constexpr std::uint8_t kSrReset = 0x00;
constexpr std::uint8_t kSrClockingMode = 0x01;
constexpr std::uint8_t kArModeControl = 0x10;

constexpr std::uint8_t kCr11Protect = 0x80;
constexpr std::uint8_t kCr11Bandwidth = 0x40;
constexpr std::uint8_t kCr09DoubleScan = 0x80;
constexpr std::uint8_t kCr09VBlankStart9 = 0x20;
constexpr std::uint8_t kCr17CountByTwo = 0x04;
constexpr std::uint8_t kMiscColour = 0x01;
constexpr std::uint8_t kMiscSyncPolarity = 0xC0;
constexpr std::uint8_t kMiscClockSelect = 0x0C;
constexpr std::uint8_t kSr01KeepMask = 0xF6;  // all but the 8-dot and half-clock bits
constexpr std::uint8_t kAr10LineGraphics = 0x04;
constexpr std::uint8_t kAttrPaletteSource = 0x20;
}  // namespace reg

class ChipIo {
 public:
  ChipIo(platform::PortIo& io, TvState& state) : io(io), s(state) {}

  std::uint8_t Cr(std::uint8_t i) { return io.ReadIndexed(s.CrtcPort, i); }
  void SetCr(std::uint8_t i, std::uint8_t v) { io.WriteIndexed(s.CrtcPort, i, v); }
  std::uint8_t Sr(std::uint8_t i) { return io.ReadIndexed(port::kSeq, i); }
  void SetSr(std::uint8_t i, std::uint8_t v) { io.WriteIndexed(port::kSeq, i, v); }
  std::uint8_t Gr(std::uint8_t i) { return io.ReadIndexed(port::kGc, i); }
  void SetGr(std::uint8_t i, std::uint8_t v) { io.WriteIndexed(port::kGc, i, v); }
  // Read-modify-write shorthands: register := (register AND keep) OR set.
  void AndOrCr(std::uint8_t i, std::uint8_t keep, std::uint8_t set = 0) {
    SetCr(i, static_cast<std::uint8_t>((Cr(i) & keep) | set));
  }
  void AndOrSr(std::uint8_t i, std::uint8_t keep, std::uint8_t set = 0) {
    SetSr(i, static_cast<std::uint8_t>((Sr(i) & keep) | set));
  }
  void AndOrGr(std::uint8_t i, std::uint8_t keep, std::uint8_t set = 0) {
    SetGr(i, static_cast<std::uint8_t>((Gr(i) & keep) | set));
  }

  platform::PortIo& io;
  TvState& s;
};

// CrtcPort := 3D4h when the miscellaneous output register selects colour (bit 0), else 3B4h.
inline void DetectCrtcPort(platform::PortIo& io, TvState& s) {
  s.CrtcPort = (io.In8(port::kMiscRead) & reg::kMiscColour) ? port::kCrtcColour : port::kCrtcMono;
}

}  // namespace tvout
