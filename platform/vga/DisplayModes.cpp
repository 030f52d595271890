/*
 * Parses mode strings such as "320x240d" into a DisplayMode, formats a mode back into text, and
 * turns a mode into the ModeTiming the driver programs. LookupDisplayMode first rejects
 * unsupported colour depths. It then copies the timings of the kKnownModes row with the same
 * width, height and scan kind. Progressive graphics sizes without a row get generated timings
 * instead. Both paths finish by deriving bytesPerLine and rowOffset from the width and depth.
 */
#include "platform/vga/DisplayModes.h"

#include <array>
#include <cstdio>
#include <regex>

namespace platform::vga {

namespace {

// One row of kKnownModes, with fields in the order LookupDisplayMode copies them into ModeTiming.
// charHeight is 0 in every graphics row.
struct KnownMode {
  int width, height;
  ScanKind scan;
  double clockHz;
  bool halve;
  int charWidth;
  int hd, hss, hse, ht;
  int vd, vss, vse, vt;
  bool hneg, vneg;
  ModeTiming::Doubling doubling;
  int charHeight;
  bool halvedCount;
};

using D = ModeTiming::Doubling;
// Shared by the standard VGA rows: kClock0 for 640-dot graphics and its double-scanned halves,
// kClock1 for the 9-dot text modes.
constexpr double kClock0 = 25.175e6;
constexpr double kClock1 = 28.322e6;

// Vertical values of double-scanned modes are scan lines (twice the frame-buffer lines); those
// of the interlaced mode are per field; those of 1280x1024 are halved by CR17 bit 2.
constexpr std::array<KnownMode, 17> kKnownModes{{
    {640, 480, ScanKind::Progressive, kClock0, false, 8, 640, 656, 752, 800, 480, 490, 492, 525,
     true, true, D::None, 0, false},
    {640, 400, ScanKind::Progressive, kClock0, false, 8, 640, 656, 752, 800, 400, 412, 414, 449,
     true, false, D::None, 0, false},
    {640, 350, ScanKind::Progressive, kClock0, false, 8, 640, 656, 752, 800, 350, 387, 389, 449,
     false, true, D::None, 0, false},
    {800, 600, ScanKind::Progressive, 40.0e6, false, 8, 800, 840, 968, 1056, 600, 601, 605, 628,
     false, false, D::None, 0, false},
    {1024, 768, ScanKind::Progressive, 65.0e6, false, 8, 1024, 1048, 1184, 1344, 768, 771, 777, 806,
     true, true, D::None, 0, false},
    {1152, 864, ScanKind::Progressive, 81.62e6, false, 8, 1152, 1216, 1336, 1520, 864, 865, 868,
     895, true, false, D::None, 0, false},
    {1280, 960, ScanKind::Progressive, 108.0e6, false, 8, 1280, 1376, 1488, 1800, 960, 961, 964,
     1000, false, false, D::None, 0, false},
    {1280, 1024, ScanKind::Progressive, 108.0e6, false, 8, 1280, 1328, 1440, 1688, 512, 512, 514,
     533, false, false, D::None, 0, true},
    {1024, 768, ScanKind::Interlaced, 44.9e6, false, 8, 1024, 1032, 1208, 1264, 384, 384, 388, 409,
     false, false, D::None, 0, false},
    {320, 240, ScanKind::DoubleScan, kClock0, true, 8, 320, 328, 376, 400, 480, 490, 492, 525, true,
     true, D::Cr9Bit7, 0, false},
    {320, 200, ScanKind::DoubleScan, kClock0, true, 8, 320, 328, 376, 400, 400, 412, 414, 449, true,
     false, D::MaxScanLine, 0, false},
    {400, 300, ScanKind::DoubleScan, 40.0e6, true, 8, 400, 416, 480, 528, 600, 601, 605, 628, false,
     false, D::Cr9Bit7, 0, false},
    {512, 384, ScanKind::DoubleScan, 65.0e6, true, 8, 512, 528, 592, 672, 768, 771, 777, 806, true,
     true, D::Cr9Bit7, 0, false},
    {720, 350, ScanKind::Text, kClock1, false, 9, 720, 738, 846, 900, 350, 387, 389, 449, false,
     true, D::None, 14, false},
    {720, 400, ScanKind::Text, kClock1, false, 9, 720, 738, 846, 900, 400, 412, 414, 449, true,
     false, D::None, 16, false},
    {1056, 400, ScanKind::Text, 40.0e6, false, 8, 1056, 1088, 1184, 1280, 400, 412, 414, 449, true,
     false, D::None, 16, false},
    {1056, 350, ScanKind::Text, 40.0e6, false, 8, 1056, 1088, 1184, 1280, 350, 387, 389, 449, false,
     true, D::None, 14, false},
}};

// True for 720 or 1056 dots wide with 350 or 400 lines; ParseDisplayMode treats these sizes as
// text when they have no suffix.
bool TextSize(int w, int h) {
  return (w == 720 && (h == 350 || h == 400)) || (w == 1056 && (h == 350 || h == 400));
}

}  // namespace

std::optional<DisplayMode> ParseDisplayMode(const std::string& text) {
  // regex_match must cover the whole string, so "640X480" or "640x480 " fail. Each number has 2 to
  // 4 digits, so the stoi calls below always get digits that fit in an int.
  static const std::regex re(R"((\d{2,4})x(\d{2,4})([dit]?))");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return std::nullopt;
  DisplayMode mode;
  mode.width = std::stoi(m[1]);
  mode.height = std::stoi(m[2]);
  const std::string suffix = m[3];
  if (suffix == "d") {
    mode.scan = ScanKind::DoubleScan;
  } else if (suffix == "i") {
    mode.scan = ScanKind::Interlaced;
  } else if (suffix == "t" || TextSize(mode.width, mode.height)) {
    mode.scan = ScanKind::Text;
  }
  return mode;
}

// For example, {320, 240, 16, DoubleScan} gives "320x240d 16 bpp" and a 720x400 text mode gives
// "720x400 text". ParseDisplayMode does not accept either string back.
std::string DescribeDisplayMode(const DisplayMode& mode) {
  const char* suffix = mode.scan == ScanKind::DoubleScan   ? "d"
                       : mode.scan == ScanKind::Interlaced ? "i"
                       : mode.scan == ScanKind::Text       ? " text"
                                                           : "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%dx%d%s", mode.width, mode.height, suffix);
  std::string s = buf;
  if (mode.scan != ScanKind::Text) s += " " + std::to_string(mode.bpp) + " bpp";
  return s;
}

std::optional<ModeTiming> LookupDisplayMode(const DisplayMode& mode) {
  // Checked before the table search, so text modes also need one of these depths; the default of 8
  // passes.
  if (mode.bpp != 8 && mode.bpp != 15 && mode.bpp != 16 && mode.bpp != 24 && mode.bpp != 32) {
    return std::nullopt;
  }
  ModeTiming t;
  t.mode = mode;
  bool found = false;
  // The first row matching width, height and scan wins; 1024x768 has both a Progressive and an
  // Interlaced row, told apart only by scan.
  for (const auto& k : kKnownModes) {
    if (k.width != mode.width || k.height != mode.height || k.scan != mode.scan) continue;
    t.pixelClockHz = k.clockHz;
    t.halveDotClock = k.halve;
    t.charWidth = k.charWidth;
    t.hDisplay = k.hd, t.hSyncStart = k.hss, t.hSyncEnd = k.hse, t.hTotal = k.ht;
    t.vDisplay = k.vd, t.vSyncStart = k.vss, t.vSyncEnd = k.vse, t.vTotal = k.vt;
    t.hSyncNegative = k.hneg, t.vSyncNegative = k.vneg;
    t.doubling = k.doubling;
    t.textCharHeight = k.charHeight;
    t.lineCountHalved = k.halvedCount;
    found = true;
    break;
  }
  if (!found) {
    // Generated timings for other progressive graphics sizes: blanking of a quarter of the
    // display width, about 31.5 kHz lines and 60 Hz frames.
    if (mode.scan != ScanKind::Progressive || mode.width % 8 != 0 || mode.width < 256 ||
        mode.width > 1600 || mode.height < 100 || mode.height > 1000) {
      return std::nullopt;
    }
    t.hDisplay = mode.width;
    t.hSyncStart = mode.width + 16;
    t.hSyncEnd = t.hSyncStart + 96;
    // Width plus a quarter, rounded up to a multiple of 8. For 720x480: (720 + 180 + 7) / 8 * 8 =
    // 904, and vTotal = 480 + 24 + 20 = 524.
    t.hTotal = (mode.width + mode.width / 4 + 7) / 8 * 8;
    // Keeps at least 16 dots after sync end for narrow widths. For 256 the rounding gives 320, but
    // hSyncEnd is 368, so hTotal becomes 384.
    if (t.hTotal < t.hSyncEnd + 16) t.hTotal = t.hSyncEnd + 16;
    t.vDisplay = mode.height;
    t.vSyncStart = mode.height + 3;
    t.vSyncEnd = t.vSyncStart + 3;
    t.vTotal = mode.height + mode.height / 20 + 20;
    // Chosen so the frame rate is exactly 60 Hz; the line rate is then 60 x vTotal, e.g. 60 x 524
    // = 31440 Hz for 720x480. This path leaves charWidth, doubling and the sync polarities at
    // their ModeTiming defaults.
    t.pixelClockHz = 60.0 * t.hTotal * t.vTotal;
  }
  if (mode.scan == ScanKind::Text) {
    // For 720x400 text: 720 / 9 = 80 columns, so 160 bytes per line and a rowOffset of 40.
    t.bytesPerLine = mode.width / t.charWidth * 2;  // character and attribute
    t.rowOffset = t.bytesPerLine / 4;
  } else {
    // 15 bpp is stored in 2 bytes. For 640 dots at 16 bpp: 1280 bytes per line, rowOffset 160.
    const int bytes = mode.bpp == 15 ? 2 : mode.bpp / 8;
    t.bytesPerLine = mode.width * bytes;
    t.rowOffset = t.bytesPerLine / 8;
  }
  return t;
}

}  // namespace platform::vga
