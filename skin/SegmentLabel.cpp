/*
 * Maps a caption onto seven-segment cells. A digit table gives the segment bits for each digit,
 * and SegmentsOf turns one character into bits. CellSegments picks each cell's character by
 * right-aligning the caption. The digit and caption setters call Touch only when the value
 * changes; SetColors always does.
 */
#include "skin/SegmentLabel.h"

#include <algorithm>
#include <array>

namespace skin {

namespace {
using namespace segment;
constexpr std::array<std::uint8_t, 10> kDigits{
    kTop | kUpperRight | kLowerRight | kBottom | kLowerLeft | kUpperLeft,            // 0
    kUpperRight | kLowerRight,                                                       // 1
    kTop | kUpperRight | kMiddle | kLowerLeft | kBottom,                             // 2
    kTop | kUpperRight | kMiddle | kLowerRight | kBottom,                            // 3
    kUpperLeft | kMiddle | kUpperRight | kLowerRight,                                // 4
    kTop | kUpperLeft | kMiddle | kLowerRight | kBottom,                             // 5
    kTop | kUpperLeft | kMiddle | kLowerLeft | kLowerRight | kBottom,                // 6
    kTop | kUpperRight | kLowerRight,                                                // 7
    kTop | kUpperRight | kLowerRight | kBottom | kLowerLeft | kUpperLeft | kMiddle,  // 8
    kTop | kUpperRight | kLowerRight | kBottom | kUpperLeft | kMiddle,               // 9
};
}  // namespace

SegmentLabel::SegmentLabel(int digits, const Rect& bounds)
    : Widget(bounds), digits_(std::max(1, digits)) {}

void SegmentLabel::SetDigits(int digits) {
  digits = std::max(1, digits);
  if (digits == digits_) return;
  digits_ = digits;
  Touch();
}

void SegmentLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Touch();
}

void SegmentLabel::SetColors(Color lit, Color unlit, Color background) {
  lit_ = lit;
  unlit_ = unlit;
  background_ = background;
  Touch();
}

std::uint8_t SegmentLabel::SegmentsOf(char c) {
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c == '-') return kMiddle;
  return 0;
}

std::uint8_t SegmentLabel::CellSegments(int i) const {
  if (i < 0 || i >= digits_) return 0;
  // Right-aligned: the last character sits in the last cell.
  int fromEnd = digits_ - 1 - i;
  // This is the caption index shown in cell i. With 4 cells and caption "12", cell 3 takes index 1
  // ('2') and cell 2 takes index 0 ('1'); cells 0 and 1 get negative indexes and stay blank. With
  // caption "12345", cell 0 takes index 1, so '1' is not shown.
  int at = static_cast<int>(caption_.size()) - 1 - fromEnd;
  if (at < 0) return 0;
  return SegmentsOf(caption_[at]);
}

}  // namespace skin
