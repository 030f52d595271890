// Pictures and their BMP files.

#include "platform/Bitmap.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/emulink/EmulinkRig.h"

namespace platform {
namespace {

using emulink::testing::Bytes;
using ::test::TempDir;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, because
// the iterators meet at once.
Bytes ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BitmapFileTest, A32BitFileWithTheClassicHeaderRoundTrips) {
  TempDir folder;
  Bitmap picture(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) picture.Set(x, y, Rgb(x * 12, y * 12, (x + y) * 6));
  const auto path = folder.path() / "gamet1.bmp";
  SaveBmp32(path, picture);

  const Bytes file = ReadAll(path);
  // A 14-byte file header, a 40-byte info header and 4 bytes per pixel with no row padding: 14 +
  // 40 + 20 × 20 × 4 = 1654 bytes.
  ASSERT_EQ(file.size(), 14u + 40u + 20u * 20u * 4u);
  EXPECT_EQ(file[10], 54) << "pixels right after the 40-byte header";
  EXPECT_EQ(file[30], 0) << "uncompressed";
  // Rows bottom-up, B G R: the first stored pixel is (0, 19).
  EXPECT_EQ(file[54], 19 * 6);
  // Pixel (0, 19) was set to Rgb(0, 228, 114), so bytes 54 to 56 must read 114, 228 and 0.
  EXPECT_EQ(file[55], 19 * 12);
  EXPECT_EQ(file[56], 0);

  // Reading back must undo the bottom-up row order, so every (x, y) is compared with the colour it
  // was set to.
  const Bitmap back = LoadBmp(path);
  ASSERT_EQ(back.Width(), 20);
  ASSERT_EQ(back.Height(), 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(Rgb24(back.At(x, y)), Rgb24(picture.At(x, y))) << x << "," << y;
}

TEST(BitmapFileTest, ReadsA24BitFileTheRightWayUp) {
  TempDir folder;
  // 2 x 2, 24 bits: bottom row blue, red; top row green, white; rows padded to 4 bytes.
  const Bytes file = {'B', 'M', 70, 0, 0, 0,   0, 0, 0, 0,   54, 0,   0,   0,   40, 0, 0,  0,
                      2,   0,   0,  0, 2, 0,   0, 0, 1, 0,   24, 0,   0,   0,   0,  0, 16, 0,
                      0,   0,   0,  0, 0, 0,   0, 0, 0, 0,   0,  0,   0,   0,   0,  0, 0,  0,
                      255, 0,   0,  0, 0, 255, 0, 0, 0, 255, 0,  255, 255, 255, 0,  0};
  // Two 3-byte pixels make a 6-byte row, padded to 8, so the two rows end at 54 + 16 = 70 bytes.
  const auto path = folder.path() / "x.bmp";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const Bitmap b = LoadBmp(path);
  // The first stored row (blue, red) is the bottom one and must come back as y = 1; the second
  // (green, white) as y = 0.
  EXPECT_EQ(Rgb24(b.At(0, 1)), 0x0000FFu);
  EXPECT_EQ(Rgb24(b.At(1, 1)), 0xFF0000u);
  EXPECT_EQ(Rgb24(b.At(0, 0)), 0x00FF00u);
  EXPECT_EQ(Rgb24(b.At(1, 0)), 0xFFFFFFu);
}

TEST(BitmapFileTest, FailuresNameTheFileAndLeaveNothingBehind) {
  TempDir folder;
  EXPECT_THROW(LoadBmp(folder.path() / "missing.bmp"), std::runtime_error);
  std::ofstream(folder.path() / "junk.bmp") << "not a bitmap";
  EXPECT_THROW(LoadBmp(folder.path() / "junk.bmp"), std::runtime_error);
  try {
    // Writing into a folder that does not exist must throw, and the message must carry the file's
    // name.
    SaveBmp32(folder.path() / "no" / "such.bmp", Bitmap(2, 2));
    FAIL() << "written into a missing folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("such.bmp"), std::string::npos);
  }
  // An empty picture cannot be saved, and the failed save must not leave a file behind.
  EXPECT_THROW(SaveBmp32(folder.path() / "empty.bmp", Bitmap()), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "empty.bmp"));
}

TEST(BitmapTest, ResizeKeepsTheTopLeftAndFillsTheRest) {
  Bitmap b(3, 2, Rgb(1, 1, 1));
  b.Set(2, 1, Rgb(2, 2, 2));
  // Growing from 3 × 2 to 4 × 4 keeps each pixel at its (x, y), so (2, 1) keeps its colour and the
  // new pixels take kWhite.
  b.Resize(4, 4, kWhite);
  EXPECT_EQ(b.At(2, 1), Rgb(2, 2, 2));
  EXPECT_EQ(b.At(3, 3), kWhite);
  // Without a fill colour the shrink to 2 × 1 still keeps (1, 0) at the first fill.
  b.Resize(2, 1);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.At(1, 0), Rgb(1, 1, 1));
  // A negative width is held to zero, and the picture then has no pixels even though the height
  // asked for is 5.
  b.Resize(-3, 5);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_TRUE(b.Pixels().empty());
}

TEST(BitmapTest, FillAndCopyStayInsideBothPictures) {
  Bitmap b(5, 5, kBlack);
  // The rectangle is clipped to the picture: only the pixels from (3, 3) to (4, 4) change.
  b.FillRect(3, 3, 10, 10, kWhite);
  EXPECT_EQ(b.At(4, 4), kWhite);
  EXPECT_EQ(b.At(2, 4), kBlack);
  // A 6 × 6 rectangle from (-5, -5) reaches only column 0 and row 0, so (1, 1) stays black.
  b.FillRect(-5, -5, 6, 6, Rgb(9, 9, 9));
  EXPECT_EQ(b.At(0, 0), Rgb(9, 9, 9));
  EXPECT_EQ(b.At(1, 1), kBlack);

  Bitmap src(3, 3, Rgb(5, 5, 5));
  Bitmap dst(4, 4, kBlack);
  dst.CopyFrom(src, 1, 1, 2, 2, 5, 5);  // 2 x 2 of the source exist; 2 x 2 of them fit
  EXPECT_EQ(dst.At(3, 3), Rgb(5, 5, 5));
  EXPECT_EQ(dst.At(1, 1), kBlack);
}

}  // namespace
}  // namespace platform
