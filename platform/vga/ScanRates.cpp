/*
 * Derives a VGA mode's line rate, field rate, interlace flag and visible size from a snapshot of
 * the CRTC registers, SR1 and the miscellaneous output register. MeasureStandardVga fills that
 * snapshot from real ports, puts back the CRTC and sequencer index registers it moves, and passes
 * it to ComputeVgaScanRates with the frequency for the misc register's clock select.
 */
#include "platform/vga/ScanRates.h"

namespace platform::vga {

namespace {
int Bit(int value, int bit) {
  return (value >> bit) & 1;
}
}  // namespace

ScanRates ComputeVgaScanRates(const CrtcSnapshot& r, double dotClockHz, Interlace interlace) {
  ScanRates s;
  const auto& cr = r.cr;
  const int dotsPerChar = (r.sr1 & 0x01) ? 8 : 9;
  const double clock = (r.sr1 & 0x08) ? dotClockHz / 2 : dotClockHz;
  // CR0 holds the total minus five characters. Example: CR0 = 95 gives 100 characters, and 8 dots
  // each at 25,175,000 Hz gives 25175000 / 800 = 31,468.75 Hz.
  const int htChars = cr[0x00] + 5;
  const int hdChars = cr[0x01] + 1;
  s.hfreqHz = clock / (htChars * dotsPerChar);
  s.visibleDots = hdChars * dotsPerChar;

  // Both counts are ten bits wide. Bits 8 and 9 come from CR7 bits 0 and 5 for the total, and from
  // bits 1 and 6 for display end.
  int vTotal = (cr[0x06] | Bit(cr[0x07], 0) << 8 | Bit(cr[0x07], 5) << 9) + 2;
  int vDisplay = (cr[0x12] | Bit(cr[0x07], 1) << 8 | Bit(cr[0x07], 6) << 9) + 1;
  if (cr[0x17] & 0x04) {  // the vertical counter advances every second line
    vTotal *= 2;
    vDisplay *= 2;
  }
  double fieldLines = vTotal;
  switch (interlace) {
    case Interlace::Off:
      break;
    // Every other field ends half a line early, so a field lasts half a line less on average.
    case Interlace::CountsFieldLines:
      fieldLines = vTotal - 0.5;
      break;
    case Interlace::CountsFrameLines:
      fieldLines = vTotal / 2.0;
      vDisplay /= 2;
      break;
  }
  s.interlaced = interlace != Interlace::Off;
  s.vfreqHz = fieldLines > 0 ? s.hfreqHz / fieldLines : 0;
  s.visibleLines = vDisplay;
  return s;
}

std::optional<ScanRates> MeasureStandardVga(PortIo& io) {
  CrtcSnapshot r;
  r.misc = io.In8(0x3CC);
  const std::uint16_t crtc = (r.misc & 1) ? 0x3D4 : 0x3B4;
  const std::uint8_t crtcIndex = io.In8(crtc);
  for (std::uint8_t i = 0; i < r.cr.size(); ++i) r.cr[i] = io.ReadIndexed(crtc, i);
  io.Out8(crtc, crtcIndex);
  const std::uint8_t seqIndex = io.In8(0x3C4);
  r.sr1 = io.ReadIndexed(0x3C4, 0x01);
  io.Out8(0x3C4, seqIndex);
  const int select = (r.misc >> 2) & 3;
  if (select > 1) return std::nullopt;
  return ComputeVgaScanRates(r, select == 0 ? kVgaClock0Hz : kVgaClock1Hz, Interlace::Off);
}

}  // namespace platform::vga
