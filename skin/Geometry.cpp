/*
 * Turns "#RRGGBB" colour text into colours and intersects boxes; both functions are pure and share
 * no state.
 */
#include "skin/Geometry.h"

#include <algorithm>

namespace skin {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Each pair of hex digits gives one channel, and alpha is always 255: "#ff8000" gives r 15*16+15 =
// 255, g 8*16+0 = 128, b 0.
std::optional<Color> ParseColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = HexDigit(text[i + 1]);
    if (v[i] < 0) return std::nullopt;
  }
  return Color{static_cast<std::uint8_t>(v[0] * 16 + v[1]),
               static_cast<std::uint8_t>(v[2] * 16 + v[3]),
               static_cast<std::uint8_t>(v[4] * 16 + v[5]), 255};
}

Rect Intersect(const Rect& a, const Rect& b) {
  int left = std::max(a.left, b.left);
  int top = std::max(a.top, b.top);
  int right = std::min(a.Right(), b.Right());
  int bottom = std::min(a.Bottom(), b.Bottom());
  // Boxes that do not meet give an empty box at the far corner: {0,0,10,10} and {20,0,5,5} give
  // left 20, right 10, so {20,0,0,0}.
  if (right <= left || bottom <= top) return Rect{left, top, 0, 0};
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace skin
