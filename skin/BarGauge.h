#pragma once
// An LED bar gauge: a row of LEDs lit from the left up to the value, coloured by sectors of a
// 0..1000 digital range (yellow, green, red), with the value and its unit written under the bar
// ("42% Loading").

#include <array>
#include <string>

#include "skin/Widget.h"

namespace skin {

class BarGauge final : public Widget {
 public:
  struct Sector {
    int from;  // digital range, inclusive
    int to;
    Color lit;
  };
  static constexpr std::array<Sector, 3> kSectors{{
      {0, 333, Color{255, 215, 0, 255}},
      {334, 666, Color{0, 210, 40, 255}},
      {667, 1000, Color{235, 20, 20, 255}},
  }};
  static constexpr int kDigitalRange = 1000;
  static constexpr int kLedPitch = 10;  // pixels per LED including the gap

  explicit BarGauge(const Rect& bounds);
  void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

  int Min() const { return min_; }
  int Max() const { return max_; }
  // A range with max <= min is widened to min + 1.
  void SetRange(int min, int max);
  int Value() const { return value_; }
  // Clamped to the range.
  void SetValue(int value);
  const std::string& Unit() const { return unit_; }
  void SetUnit(const std::string& unit);
  // A number format of '0' (digit always shown) and '#' (digit shown when needed), with an
  // optional '.' and decimals, e.g. "#0" or "0.00".
  const std::string& Format() const { return format_; }
  void SetFormat(const std::string& format);

  // The value on the 0..1000 digital range.
  int DigitalValue() const;
  // The text under the bar: the formatted value followed by the unit.
  std::string Text() const;

  int LedCount() const;
  // Position of LED i's centre on the digital range.
  int LedPosition(int i) const;
  bool LedLit(int i) const;
  // Sector colour of LED i (its lit colour).
  Color LedColor(int i) const;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  std::string unit_;
  std::string format_ = "#0";
};

// Formats a number the way the gauge's value format asks ("#0" -> "42", "000" -> "042",
// "0.0" -> "42.0").
std::string FormatNumber(double value, const std::string& format);

}  // namespace skin
