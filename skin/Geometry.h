#pragma once
// Plain geometry and colour values shared by the skin model, the widgets and the renderer.
// Coordinates are screen pixels of the 640x480 cabinet screen.

#include <cstdint>
#include <optional>
#include <string_view>

namespace skin {

// A box given by its left, top, width and height (the way object positions are written).
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Rect&) const = default;
};

// A part of an image given by its left, top, right and bottom edges (the way image commands
// write it). Right and bottom are exclusive.
struct SourceRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  bool operator==(const SourceRect&) const = default;
};

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Color&) const = default;
};

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};

// "#RRGGBB" (hex digits in either case); anything else gives nothing.
std::optional<Color> ParseColor(std::string_view text);

// Intersection of two boxes; empty (width or height 0) when they do not overlap.
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace skin
