#pragma once
// A 5x7 pixel font for the stand-in emulator's pictures: capital letters (small ones are drawn
// as capitals), digits and common punctuation; anything else is drawn as a blank.

#include <string_view>

#include "platform/Bitmap.h"

namespace lxsim {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;  // one column of space between characters

// Draws text with its top-left corner at (x, y), each font pixel scale x scale picture pixels.
void DrawText(platform::Bitmap& b, int x, int y, std::string_view text, platform::Colour c,
              int scale = 1);
// Width in picture pixels of text drawn at scale.
int TextWidth(std::string_view text, int scale = 1);

}  // namespace lxsim
