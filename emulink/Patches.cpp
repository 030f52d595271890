// Region patches and the comparison rule. See Patches.h.

#include "emulink/Patches.h"

#include <algorithm>
#include <cstdlib>

#include "emulink/ByteOrder.h"

namespace emulink {

namespace {

constexpr int kSide = PatchBlock::kPatchSide;

// Where pixel (x, y) of the picture a header describes lies in the patch.
std::size_t PixelOffset(const BitmapInfoHeader& h, int x, int y) {
  // A positive biHeight stores rows bottom-up, so picture row y lies at patch row rows-1-y; rows
  // are biWidth pixels of 4 bytes each, unpadded. For a 10x10 bottom-up header, pixel (3, 0) is at
  // (9 * 10 + 3) * 4 = 372.
  const int rows = std::abs(h.biHeight);
  const int row = h.biHeight > 0 ? rows - 1 - y : y;
  return (static_cast<std::size_t>(row) * static_cast<std::size_t>(h.biWidth) +
          static_cast<std::size_t>(x)) *
         4;
}

}  // namespace

BitmapInfoHeader PatchHeader(RowOrder order) {
  BitmapInfoHeader h;
  h.biWidth = kSide;
  h.biHeight = order == RowOrder::BottomUp ? kSide : -kSide;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BitmapInfoHeader::kBiRgb;
  h.biSizeImage = static_cast<std::uint32_t>(PatchBlock::kPatchBytes);
  return h;
}

bool PatchHeaderUsable(const BitmapInfoHeader& h) {
  if (h.biBitCount != 32 || h.biCompression != BitmapInfoHeader::kBiRgb) return false;
  if (h.biWidth <= 0 || h.biHeight == 0) return false;
  // Counted in 64 bits so no width times height can overflow: 10x10 needs 400 bytes and passes,
  // while 11x10 needs 440 and fails. Negative (top-down) heights pass.
  const std::int64_t pixels =
      static_cast<std::int64_t>(h.biWidth) * std::abs(static_cast<std::int64_t>(h.biHeight));
  return pixels * 4 <= static_cast<std::int64_t>(PatchBlock::kPatchBytes);
}

bool DrawPatch(const BitmapInfoHeader& h, std::span<const std::uint8_t> patch,
               platform::Bitmap& dst) {
  if (!PatchHeaderUsable(h) || patch.size() < PatchBlock::kPatchBytes) return false;
  // The size check above and a usable header keep every GetU32 offset inside the patch, even
  // though drawing is also clipped to dst.
  const int w = std::min({kSide, h.biWidth, dst.Width()});
  const int rows = std::min({kSide, std::abs(h.biHeight), dst.Height()});
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w; ++x) dst.Set(x, y, GetU32(patch, PixelOffset(h, x, y)));
  return true;
}

PatchBlock::Patch MakePatch(const BitmapInfoHeader& h, const platform::Bitmap& src, int x, int y) {
  PatchBlock::Patch patch{};
  if (!PatchHeaderUsable(h)) return patch;
  const int rows = std::abs(h.biHeight);
  // Covers the header's whole size, which a usable header keeps inside the 400 bytes; an unusable
  // header leaves the patch all zero.
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < h.biWidth; ++i) {
      const platform::Colour c =
          src.Contains(x + i, y + j) ? src.At(x + i, y + j) : platform::kBlack;
      PutU32(patch, PixelOffset(h, i, j), c);
    }
  }
  return patch;
}

bool RegionsMatch(const platform::Bitmap& live, const platform::Bitmap& reference) {
  // Returns at the first differing or missing pixel and compares only 24-bit colours; a 3x3 live
  // image checks just (1,1), (1,2), (2,1) and (2,2).
  for (int x = 1; x < live.Width(); ++x) {
    for (int y = 1; y < live.Height(); ++y) {
      if (!reference.Contains(x, y)) return false;
      if (platform::Rgb24(live.At(x, y)) != platform::Rgb24(reference.At(x, y))) return false;
    }
  }
  return true;
}

}  // namespace emulink
