#pragma once
// The pixels of recognition regions: a patch of "SHM" drawn through its bitmap header onto a
// live image, a patch made from a picture (the emulator's side), and the comparison of a live
// image with its reference.

#include <cstdint>
#include <span>

#include "emulink/Records.h"
#include "platform/Bitmap.h"

namespace emulink {

// The header of the patches the emulator writes: 10x10 pixels, 32 bits, uncompressed, rows
// bottom-up as Windows stores them, or top-down.
enum class RowOrder { BottomUp, TopDown };
BitmapInfoHeader PatchHeader(RowOrder order = RowOrder::BottomUp);

// True when a patch can be read through h: 32 bits per pixel, uncompressed, a width and height
// whose pixels fit the patch.
bool PatchHeaderUsable(const BitmapInfoHeader& h);

// Draws patch through h onto dst at 0,0, at most 10x10 pixels and clipped to dst; colours are
// taken as they are. False, with dst untouched, when the header is not usable.
bool DrawPatch(const BitmapInfoHeader& h, std::span<const std::uint8_t> patch,
               platform::Bitmap& dst);

// The patch of the 10x10 block of src whose top-left pixel is (x, y), laid out as h says
// (h must be usable); pixels outside src are black.
PatchBlock::Patch MakePatch(const BitmapInfoHeader& h, const platform::Bitmap& src, int x, int y);

// The comparison rule: every pixel (x, y) with 1 <= x < width and 1 <= y < height of the live
// image has exactly the same 24-bit colour in the reference. Row 0 and column 0 are never
// compared, so a live image 1 pixel wide or high matches anything. A reference pixel that does
// not exist differs.
bool RegionsMatch(const platform::Bitmap& live, const platform::Bitmap& reference);

}  // namespace emulink
