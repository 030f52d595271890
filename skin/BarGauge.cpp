/*
 * Keeps a value clamped to an integer range and maps it onto a 0..1000 scale. Each LED is placed
 * at its centre on that scale; it lights when the value reaches it and takes the colour of the
 * sector holding its centre. Setters call Touch after a change, and SetValue skips Touch when the
 * clamped value is unchanged.
 */
#include "skin/BarGauge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skin {

BarGauge::BarGauge(const Rect& bounds) : Widget(bounds) {}

void BarGauge::SetRange(int min, int max) {
  if (max <= min) max = min + 1;
  min_ = min;
  max_ = max;
  value_ = std::clamp(value_, min_, max_);
  Touch();
}

void BarGauge::SetValue(int value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  Touch();
}

void BarGauge::SetUnit(const std::string& unit) {
  unit_ = unit;
  Touch();
}

void BarGauge::SetFormat(const std::string& format) {
  format_ = format;
  Touch();
}

int BarGauge::DigitalValue() const {
  // Example: range 0..100 and value 42 give 420. The product is taken in long long so that a wide
  // range cannot overflow int.
  return static_cast<int>(static_cast<long long>(value_ - min_) * kDigitalRange / (max_ - min_));
}

std::string BarGauge::Text() const {
  return FormatNumber(value_, format_) + unit_;
}

int BarGauge::LedCount() const {
  return std::max(1, Bounds().width / kLedPitch);
}

int BarGauge::LedPosition(int i) const {
  // With 10 LEDs, LED 0 sits at 50 and LED 9 at 950, so a digital value of 420 lights LEDs 0 to 3.
  return static_cast<int>((2LL * i + 1) * kDigitalRange / (2LL * LedCount()));
}

bool BarGauge::LedLit(int i) const {
  return LedPosition(i) <= DigitalValue();
}

Color BarGauge::LedColor(int i) const {
  int pos = LedPosition(i);
  for (const Sector& s : kSectors) {
    if (pos >= s.from && pos <= s.to) return s.lit;
  }
  return kSectors.back().lit;
}

std::string FormatNumber(double value, const std::string& format) {
  std::size_t dot = format.find('.');
  std::string intPart = format.substr(0, dot);
  int decimals = 0;
  if (dot != std::string::npos) {
    for (char c : format.substr(dot + 1)) {
      // Each '0' or '#' after the dot adds a decimal place. The '0's before the dot set the
      // minimum number of integer digits, so "000" turns 42 into "042".
      if (c == '0' || c == '#') ++decimals;
    }
  }
  int minDigits = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
  // Halves round away from zero, as number formats do, not to even as printf does.
  double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  std::string s = buf;
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  std::size_t intLen = s.find('.');
  if (intLen == std::string::npos) intLen = s.size();
  // "#" formats drop a lone leading zero ("#.0" shows ".5"); "0" formats keep digits.
  if (minDigits == 0 && intLen == 1 && s[0] == '0' && decimals > 0) {
    s.erase(0, 1);
    intLen = 0;
  }
  if (static_cast<int>(intLen) < minDigits) s.insert(0, minDigits - intLen, '0');
  return negative ? "-" + s : s;
}

}  // namespace skin
