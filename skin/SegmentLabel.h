#pragma once
// A seven-segment display: a row of digit cells showing the caption's characters with lit
// segments over dim unlit ones, like the credit counters of the cabinet's screens.

#include <cstdint>
#include <string>

#include "skin/Widget.h"

namespace skin {

// Segment bits of one cell.
namespace segment {
constexpr std::uint8_t kTop = 1 << 0;         // a
constexpr std::uint8_t kUpperRight = 1 << 1;  // b
constexpr std::uint8_t kLowerRight = 1 << 2;  // c
constexpr std::uint8_t kBottom = 1 << 3;      // d
constexpr std::uint8_t kLowerLeft = 1 << 4;   // e
constexpr std::uint8_t kUpperLeft = 1 << 5;   // f
constexpr std::uint8_t kMiddle = 1 << 6;      // g
}  // namespace segment

class SegmentLabel final : public Widget {
 public:
  SegmentLabel(int digits, const Rect& bounds);
  void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

  int Digits() const { return digits_; }
  void SetDigits(int digits);
  const std::string& Caption() const { return caption_; }
  // Digits, blanks and '-' (other characters show as blanks). The caption is right-aligned in
  // the cells; when it is longer than the cells its leftmost characters are not shown, as on a
  // counter.
  void SetCaption(const std::string& caption);

  Color LitColor() const { return lit_; }
  Color UnlitColor() const { return unlit_; }
  Color Background() const { return background_; }
  void SetColors(Color lit, Color unlit, Color background);

  // Segments lit in cell i (0 is the leftmost cell).
  std::uint8_t CellSegments(int i) const;
  // Segments of one character.
  static std::uint8_t SegmentsOf(char c);

 private:
  int digits_;
  std::string caption_;
  Color lit_{255, 0, 0, 255};
  Color unlit_{64, 0, 0, 255};
  Color background_ = kBlack;
};

}  // namespace skin
