#pragma once
// The display modes the virtual card's "display driver" can set, with the timings it uses for
// each: the standard VGA modes at their usual rates, the common SVGA modes at 60 Hz, low
// resolutions shown double-scanned, text modes, and an interlaced 1024x768. Any other size whose
// width is a multiple of 8 gets generated timings near 31.5 kHz and 60 Hz.

#include <optional>
#include <string>

namespace platform::vga {

enum class ScanKind { Progressive, DoubleScan, Interlaced, Text };

struct DisplayMode {
  int width = 640;
  int height = 480;
  int bpp = 8;
  ScanKind scan = ScanKind::Progressive;

  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// "640x480", "320x240d" (double-scanned), "1024x768i" (interlaced), "720x350t" (text). A
// 720x350, 720x400 or 1056x400 mode without a suffix is the text mode of that size.
std::optional<DisplayMode> ParseDisplayMode(const std::string& text);
std::string DescribeDisplayMode(const DisplayMode& mode);

// Timings of a mode as the driver programs them. Horizontal values are in dots, vertical
// values in scan lines as the CRTC counts them (per field for an interlaced mode; a
// double-scanned mode counts every line twice).
struct ModeTiming {
  DisplayMode mode;
  double pixelClockHz = 0;     // the dot clock the CRTC runs on (before SR1's halving)
  bool halveDotClock = false;  // SR1 bit 3: the mode runs on half of pixelClockHz
  int charWidth = 8;           // 8 or 9 dots per character clock
  int hDisplay = 0, hSyncStart = 0, hSyncEnd = 0, hTotal = 0;
  int vDisplay = 0, vSyncStart = 0, vSyncEnd = 0, vTotal = 0;
  bool hSyncNegative = true, vSyncNegative = true;
  // Double scan as the driver sets it: through CR9 bit 7, or a maximum scan line of 1.
  enum class Doubling { None, Cr9Bit7, MaxScanLine } doubling = Doubling::None;
  int textCharHeight = 0;        // text modes: lines per character row
  bool lineCountHalved = false;  // CR17 bit 2: vertical values count two lines each
  int bytesPerLine = 0;
  // CR13 and the chip's high bits: bytes per line / 8 in graphics (double-word addressing),
  // / 4 in text modes (word addressing).
  int rowOffset = 0;
};

// The timings for a mode, or nullopt when the driver cannot set it (a width that is not a
// multiple of 8, more lines than the CRTC can count, an unknown colour depth).
std::optional<ModeTiming> LookupDisplayMode(const DisplayMode& mode);

}  // namespace platform::vga
