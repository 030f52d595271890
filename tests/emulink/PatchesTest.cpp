// Patches drawn through their header, and the comparison rule of the screen watch.

#include "emulink/Patches.h"

#include <gtest/gtest.h>

namespace emulink {
namespace {

using platform::Bitmap;
using platform::Rgb;

// A patch whose memory pixel at (column, memory row) holds the colour given.
PatchBlock::Patch PatchWith(int column, int memoryRow, std::uint8_t b, std::uint8_t g,
                            std::uint8_t r) {
  // Each memory row holds 10 pixels of 4 bytes, stored blue, green, red, then a fourth byte left
  // at zero. For column 4, row 3 the offset is (3 * 10 + 4) * 4 = 136.
  PatchBlock::Patch p{};
  const std::size_t at = static_cast<std::size_t>(memoryRow * 10 + column) * 4;
  p[at] = b;
  p[at + 1] = g;
  p[at + 2] = r;
  return p;
}

TEST(DrawPatchTest, BottomUpRowsAreTurnedTheRightWayUp) {
  Bitmap live(10, 10);
  // In a 10-high bottom-up picture, stored row 0 is screen row 9, so the pixel must land at (3, 9)
  // and row 0 must stay empty. At reads the bytes back as 0x00RRGGBB.
  const auto patch = PatchWith(3, 0, 0x33, 0x22, 0x11);  // first stored row: the bottom one
  ASSERT_TRUE(DrawPatch(PatchHeader(RowOrder::BottomUp), patch, live));
  EXPECT_EQ(live.At(3, 9), 0x00112233u);
  EXPECT_EQ(live.At(3, 0), 0u);
}

TEST(DrawPatchTest, TopDownRowsAreTakenInOrder) {
  Bitmap live(10, 10);
  // Top-down, stored row 0 is screen row 0, so the same patch lands at (3, 0) instead.
  ASSERT_TRUE(DrawPatch(PatchHeader(RowOrder::TopDown), PatchWith(3, 0, 0x33, 0x22, 0x11), live));
  EXPECT_EQ(live.At(3, 0), 0x00112233u);
}

TEST(DrawPatchTest, ClippedToASmallerLiveImage) {
  // The live image is smaller than a 10 x 10 patch, and drawing must neither resize it nor write
  // beyond it.
  Bitmap live(5, 4, Rgb(1, 2, 3));
  const auto patch = PatchWith(4, 3, 0xFF, 0xFF, 0xFF);
  ASSERT_TRUE(DrawPatch(PatchHeader(RowOrder::TopDown), patch, live));
  EXPECT_EQ(live.Width(), 5);
  EXPECT_EQ(live.Height(), 4);
  EXPECT_EQ(live.At(4, 3), 0x00FFFFFFu);
  EXPECT_EQ(live.At(0, 0), 0u);  // the whole visible part comes from the patch
}

// Each case changes one field of an otherwise drawable header. DrawPatch must return false and
// leave the live image equal to the copy taken beforehand. Width 11 asks for 11 * 10 * 4 = 440
// bytes, more than a 10 x 10 patch holds, and INT32_MIN has no positive int32 counterpart.
TEST(DrawPatchTest, UnreadableHeadersLeaveTheImageAlone) {
  struct Case {
    const char* what;
    void (*change)(BitmapInfoHeader&);
  };
  const Case cases[] = {
      {"24 bits", [](BitmapInfoHeader& h) { h.biBitCount = 24; }},
      {"no depth (an empty block)", [](BitmapInfoHeader& h) { h.biBitCount = 0; }},
      {"bit fields", [](BitmapInfoHeader& h) { h.biCompression = 3; }},
      {"width 0", [](BitmapInfoHeader& h) { h.biWidth = 0; }},
      {"negative width", [](BitmapInfoHeader& h) { h.biWidth = -10; }},
      {"height 0", [](BitmapInfoHeader& h) { h.biHeight = 0; }},
      {"more pixels than the patch", [](BitmapInfoHeader& h) { h.biWidth = 11; }},
      {"huge height", [](BitmapInfoHeader& h) { h.biHeight = INT32_MIN; }},
  };
  for (const Case& c : cases) {
    BitmapInfoHeader h = PatchHeader();
    c.change(h);
    Bitmap live(10, 10, Rgb(9, 9, 9));
    const Bitmap before = live;
    EXPECT_FALSE(DrawPatch(h, PatchWith(0, 0, 1, 1, 1), live)) << c.what;
    EXPECT_EQ(live, before) << c.what;
  }
}

TEST(DrawPatchTest, AFiveByFivePatchFillsOnlyItsPart) {
  BitmapInfoHeader h = PatchHeader(RowOrder::TopDown);
  h.biWidth = 5;
  // A negative height, as in the top-down header, gives 5 rows, and the rows are then 5 pixels
  // apart in memory, not 10.
  h.biHeight = -5;
  PatchBlock::Patch p{};
  p[(4 * 5 + 4) * 4] = 0x44;  // pixel (4, 4) of a 5-wide picture
  Bitmap live(10, 10, Rgb(7, 7, 7));
  ASSERT_TRUE(DrawPatch(h, p, live));
  EXPECT_EQ(live.At(4, 4), 0x00000044u);
  // Live pixels outside the 5 x 5 part keep their fill colour.
  EXPECT_EQ(live.At(5, 5), Rgb(7, 7, 7));
}

TEST(MakePatchTest, WhatTheEmulatorWritesIsWhatTheWatchDraws) {
  Bitmap picture(40, 30, Rgb(0, 0, 0));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture.Set(x, y, Rgb(x, y, x ^ y));
  // Both row orders must round-trip, so MakePatch and DrawPatch agree on where each row is stored.
  for (RowOrder order : {RowOrder::BottomUp, RowOrder::TopDown}) {
    const BitmapInfoHeader h = PatchHeader(order);
    Bitmap live(10, 10);
    // The patch is cut from the picture at (33, 12), so live (6, 9) is picture (33 + 6, 12 + 9) =
    // (39, 21). Live column 7 would be picture column 40, which lies past the 40-wide picture.
    ASSERT_TRUE(DrawPatch(h, MakePatch(h, picture, 33, 12), live));
    EXPECT_EQ(live.At(0, 0), picture.At(33, 12));
    EXPECT_EQ(live.At(6, 9), picture.At(39, 21));
    EXPECT_EQ(platform::Rgb24(live.At(7, 0)), 0u);  // beyond the picture's right edge: black
  }
}

// RegionsMatch compares the live image with the same-sized top-left part of the reference,
// skipping row 0, column 0 and the fourth byte of each pixel. In a 5 x 5 image (4, 4) is therefore
// the last pixel checked, and a 1-wide or 1-high image checks none. A reference smaller than the
// live image fails.
TEST(RegionsMatchTest, ComparisonRule) {
  struct Case {
    const char* what;
    int liveW, liveH;
    int refW, refH;
    int diffX, diffY;  // one pixel of the live image changed; -1: none
    platform::Colour diffColour;
    bool match;
  };
  const Case cases[] = {
      {"identical", 10, 10, 20, 20, -1, -1, 0, true},
      {"differs only in row 0", 10, 10, 20, 20, 5, 0, Rgb(1, 0, 0), true},
      {"differs only in column 0", 10, 10, 20, 20, 0, 7, Rgb(1, 0, 0), true},
      {"differs at (1, 1)", 10, 10, 20, 20, 1, 1, Rgb(1, 0, 0), false},
      {"differs at the last compared pixel", 5, 5, 20, 20, 4, 4, Rgb(0, 0, 1), false},
      {"differs just outside the region", 5, 5, 20, 20, 5, 5, Rgb(0, 0, 1), true},
      {"differs only in the fourth byte", 10, 10, 20, 20, 3, 3, 0x00000000u, true},
      {"width 1 compares nothing", 1, 10, 20, 20, 0, 3, Rgb(1, 2, 3), true},
      {"height 1 compares nothing", 10, 1, 20, 20, 3, 0, Rgb(1, 2, 3), true},
      {"empty live image", 0, 0, 20, 20, -1, -1, 0, true},
      {"reference smaller than the region", 10, 10, 5, 5, -1, -1, 0, false},
  };
  for (const Case& c : cases) {
    Bitmap reference(c.refW, c.refH, 0xFF000000u);
    for (int y = 0; y < c.refH; ++y)
      for (int x = 0; x < c.refW; ++x) reference.Set(x, y, Rgb(x * 10, y * 10, 77));
    Bitmap live(c.liveW, c.liveH);
    // Live starts as an exact copy of the reference's top-left part, so only the one changed pixel
    // can differ.
    live.CopyFrom(reference, 0, 0, 0, 0, c.liveW, c.liveH);
    if (c.diffX >= 0) {
      // The XOR flips the colour bits of diffColour, so the pixel surely differs: Rgb(1, 0, 0) at
      // (1, 1) turns red 10 into 11.
      const platform::Colour was = live.At(c.diffX, c.diffY);
      // "fourth byte" keeps the colour and drops the alpha; others change the colour.
      live.Set(c.diffX, c.diffY,
               c.diffColour == 0 ? platform::Rgb24(was) : was ^ platform::Rgb24(c.diffColour));
    }
    EXPECT_EQ(RegionsMatch(live, reference), c.match) << c.what;
  }
}

TEST(RegionsMatchTest, WholePictureDifferentButFirstRowAndColumn) {
  Bitmap live(10, 10, Rgb(200, 0, 0));
  Bitmap reference(20, 20, Rgb(0, 200, 0));
  // Only row 0 and column 0 stay different from the all-green reference, and the result is still a
  // match.
  live.FillRect(1, 1, 9, 9, Rgb(0, 200, 0));
  EXPECT_TRUE(RegionsMatch(live, reference));
}

}  // namespace
}  // namespace emulink
