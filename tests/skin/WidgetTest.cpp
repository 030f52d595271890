/*
 * Tests four widgets drawn through Renderer::DrawWidget onto surfaces made by MakeSurface:
 * SegmentLabel's seven-segment cells, BarGauge's LED sectors and value text, VideoPanel's frames,
 * including hand-over from another thread, and TextGrid's scrolling and colours. Model tests check
 * the widgets' query methods directly. Rendering tests read chosen pixels back with PixelAt and
 * compare exact colours, or brightness where the LED spacing is not fixed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "SkinTestUtil.h"
#include "skin/BarGauge.h"
#include "skin/Renderer.h"
#include "skin/SegmentLabel.h"
#include "skin/TextGrid.h"
#include "skin/VideoPanel.h"

namespace skin {
namespace {

using test::Near;
using test::PixelAt;

TEST(SegmentLabel, CaptionIsRightAlignedAndCutOnTheLeft) {
  using namespace segment;
  // Two cells: a one-character caption fills the right cell and leaves the left blank; a longer
  // caption keeps only its last characters, so "123" shows "23".
  SegmentLabel label(2, Rect{0, 0, 42, 30});
  label.SetCaption("7");
  EXPECT_EQ(label.CellSegments(0), 0) << "blank before a short caption";
  EXPECT_EQ(label.CellSegments(1), kTop | kUpperRight | kLowerRight);
  label.SetCaption("123");
  EXPECT_EQ(label.CellSegments(0), SegmentLabel::SegmentsOf('2'));
  EXPECT_EQ(label.CellSegments(1), SegmentLabel::SegmentsOf('3'));
  label.SetCaption("-x");
  EXPECT_EQ(label.CellSegments(0), kMiddle);
  EXPECT_EQ(label.CellSegments(1), 0) << "unknown characters show blank";
  // '8' lights all seven segment bits (0x7F); '0' lights all of them except the middle bar.
  EXPECT_EQ(SegmentLabel::SegmentsOf('8'), 0x7F);
  EXPECT_EQ(SegmentLabel::SegmentsOf('0'), 0x7F & ~kMiddle);
}

TEST(SegmentLabel, RendersLitAndDimSegments) {
  // 80 pixels over 2 cells gives 40 x 60 cells at x 10 and 50, y 10. The offsets used below are
  // +20 across for the centre, +30 down for the middle bar, +4 down for the top bar, +36 for the
  // right bars and +4 for the left bars.
  SegmentLabel label(2, Rect{10, 10, 80, 60});  // two 40 x 60 cells
  label.SetCaption("81");
  SurfacePtr s = MakeSurface(100, 80);
  test::Clear(s.get(), Color{0, 0, 200, 255});
  Renderer r;
  r.DrawWidget(s.get(), label, 0, 0);

  const Color lit = label.LitColor();
  const Color dim = label.UnlitColor();
  // Cell 0 ("8"): the middle bar and the top bar are lit.
  EXPECT_EQ(PixelAt(s.get(), 10 + 20, 10 + 30), lit);
  EXPECT_EQ(PixelAt(s.get(), 10 + 20, 10 + 4), lit);
  // Cell 1 ("1"): the right bars are lit, the middle and top are dim.
  EXPECT_EQ(PixelAt(s.get(), 50 + 20, 10 + 30), dim);
  EXPECT_EQ(PixelAt(s.get(), 50 + 20, 10 + 4), dim);
  EXPECT_EQ(PixelAt(s.get(), 50 + 36, 10 + 15), lit);
  EXPECT_EQ(PixelAt(s.get(), 50 + 36, 10 + 45), lit);
  EXPECT_EQ(PixelAt(s.get(), 50 + 4, 10 + 15), dim);
  // Between segments: the black background; outside: untouched.
  EXPECT_EQ(PixelAt(s.get(), 10 + 20, 10 + 15), kBlack);
  // (5, 5) lies outside the label rect, so it keeps the cleared blue.
  EXPECT_EQ(PixelAt(s.get(), 5, 5), (Color{0, 0, 200, 255}));

  // A hidden label draws nothing, not even its black background.
  label.SetVisible(false);
  test::Clear(s.get(), Color{0, 0, 200, 255});
  r.DrawWidget(s.get(), label, 0, 0);
  EXPECT_EQ(PixelAt(s.get(), 30, 40), (Color{0, 0, 200, 255}));
}

TEST(BarGauge, SectorsAndLitLedsFollowTheDigitalRange) {
  BarGauge g(Rect{258, 322, 320, 41});
  g.SetRange(0, 100);
  g.SetUnit("% Loading");
  // The gauge is 320 wide, and the test asserts that this gives 32 LEDs.
  ASSERT_EQ(g.LedCount(), 32);
  struct {
    int led;
    Color color;
  } sectors[] = {{0, BarGauge::kSectors[0].lit},  {10, BarGauge::kSectors[0].lit},
                 {11, BarGauge::kSectors[1].lit}, {20, BarGauge::kSectors[1].lit},
                 {21, BarGauge::kSectors[2].lit}, {31, BarGauge::kSectors[2].lit}};
  for (auto& s : sectors) EXPECT_EQ(g.LedColor(s.led), s.color) << "led " << s.led;

  struct {
    int value;
    int digital;
    int lit;  // LEDs lit from the left
  } values[] = {{0, 0, 0},     {1, 10, 0},      {2, 20, 1},      {50, 500, 16},
                {99, 990, 32}, {100, 1000, 32}, {150, 1000, 32}, {-5, 0, 0}};
  for (auto& v : values) {
    g.SetValue(v.value);
    EXPECT_EQ(g.DigitalValue(), v.digital) << v.value;
    int lit = 0;
    for (int i = 0; i < g.LedCount(); ++i) lit += g.LedLit(i) ? 1 : 0;
    EXPECT_EQ(lit, v.lit) << v.value;
    for (int i = 0; i < lit; ++i) EXPECT_TRUE(g.LedLit(i)) << "lit from the left";
  }
  g.SetValue(42);
  // The text is the value followed directly by the unit string.
  EXPECT_EQ(g.Text(), "42% Loading");
}

TEST(BarGauge, FormatNumber) {
  struct {
    double value;
    const char* format;
    const char* text;
  } cases[] = {{42, "#0", "42"},       {0, "#0", "0"},       {7, "000", "007"},
               {42.25, "0.0", "42.3"}, {0.5, "#.00", ".50"}, {1234, "#0", "1234"},
               {-3, "#0", "-3"}};
  for (auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.format;
}

// The brightest pixel of a row span, to read an LED whatever the gap between LEDs.
Color Brightest(SDL_Surface* s, int x0, int x1, int y) {
  // The search starts from black and replaces it only on a strictly greater channel sum, so ties
  // keep the leftmost pixel.
  Color best{0, 0, 0, 255};
  for (int x = x0; x < x1; ++x) {
    Color c = PixelAt(s, x, y);
    if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
  }
  return best;
}

TEST(BarGauge, RendersSectorsLitUpToTheValue) {
  BarGauge g(Rect{0, 0, 320, 41});
  g.SetUnit("% Loading");
  g.SetValue(50);
  SurfacePtr s = MakeSurface(320, 41);
  Renderer r;
  r.DrawWidget(s.get(), g, 0, 0);
  const int y = 10;
  // Looks 6 pixels either side of x, so the reading does not depend on where the gaps between LEDs
  // fall.
  auto at = [&](int x) { return Brightest(s.get(), x - 6, x + 6, y); };
  const Color yellow = BarGauge::kSectors[0].lit;
  const Color green = BarGauge::kSectors[1].lit;
  const Color red = BarGauge::kSectors[2].lit;
  EXPECT_EQ(at(30), yellow);
  EXPECT_EQ(at(140), green);
  // At x=190, past the value, a green-sector LED is drawn dim: under half the lit green, yet still
  // more green than red.
  Color greenOff = at(190);
  EXPECT_LT(greenOff.g, green.g / 2) << "past the value: dim";
  EXPECT_GT(greenOff.g, greenOff.r);
  Color redOff = at(300);
  EXPECT_LT(redOff.r, red.r / 2);
  EXPECT_GT(redOff.r, redOff.g);

  g.SetValue(100);
  r.DrawWidget(s.get(), g, 0, 0);
  EXPECT_EQ(at(300), red);
  // The value text is written under the LEDs.
  int white = 0;
  // Rows 26..40 lie below the LEDs; the value text must leave more than 20 near-white pixels
  // there, within a tolerance of 30.
  for (int yy = 26; yy < 41; ++yy) {
    for (int x = 0; x < 320; ++x) white += Near(PixelAt(s.get(), x, yy), kWhite, 30) ? 1 : 0;
  }
  EXPECT_GT(white, 20);
}

TEST(VideoPanel, DrawsTheFrameScaledIntoItsDestination) {
  // The panel sits at (20, 10). The 2 x 2 frame is scaled into (4, 4, 20, 20) inside it, so each
  // source pixel covers 10 x 10: local 4..13 is the first column or row and 14..23 the second.
  VideoPanel panel(Rect{20, 10, 40, 40});
  platform::VideoFrame f;
  f.width = 2;
  f.height = 2;
  // Four bytes per pixel, in R, G, B, A order, row by row.
  f.rgba = {255, 0, 0,   255, 0,   255, 0,   255,   // red, green
            0,   0, 255, 255, 255, 255, 255, 255};  // blue, white
  f.serial = 1;
  ASSERT_TRUE(panel.SetFrame(f, Rect{4, 4, 20, 20}));
  SurfacePtr s = MakeSurface(100, 100);
  test::Clear(s.get(), Color{9, 9, 9, 255});
  Renderer r;
  r.DrawWidget(s.get(), panel, 0, 0);
  EXPECT_EQ(PixelAt(s.get(), 20 + 4, 10 + 4), (Color{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(s.get(), 20 + 22, 10 + 5), (Color{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(s.get(), 20 + 5, 10 + 22), (Color{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(s.get(), 20 + 23, 10 + 23), kWhite);
  EXPECT_EQ(PixelAt(s.get(), 20 + 30, 10 + 30), kBlack) << "rest of the panel is black";
  EXPECT_EQ(PixelAt(s.get(), 70, 70), (Color{9, 9, 9, 255}));

  // After ClearFrame the whole panel draws black.
  panel.ClearFrame();
  r.DrawWidget(s.get(), panel, 0, 0);
  EXPECT_EQ(PixelAt(s.get(), 24, 14), kBlack);
}

TEST(VideoPanel, RefusesAFrameWhoseSizeDoesNotMatchItsPixels) {
  VideoPanel panel(Rect{0, 0, 10, 10});
  // 1 x 1 needs 4 bytes and is accepted; 2 x 2 needs 16 but has 4, so it is refused and ReadFrame
  // still sees the 1 x 1 frame.
  PanelFrame ok{1, 1, {1, 2, 3, 255}, Rect{}, 0};
  ASSERT_TRUE(panel.SetFrame(ok));
  PanelFrame bad{2, 2, {1, 2, 3, 255}, Rect{}, 0};
  EXPECT_FALSE(panel.SetFrame(bad));
  panel.ReadFrame([](const PanelFrame& f) { EXPECT_EQ(f.width, 1); });
}

TEST(VideoPanel, SameDecoderPictureIsNotCopiedAgain) {
  VideoPanel panel(Rect{0, 0, 10, 10});
  // The last field is the decoder serial 7. Passing the same serial again copies nothing and
  // leaves Generation, while serial 8 counts as a new picture.
  platform::VideoFrame f{1, 1, {1, 2, 3, 255}, 7};
  panel.SetFrame(f, Rect{0, 0, 1, 1});
  auto before = panel.Generation();
  panel.SetFrame(f, Rect{0, 0, 1, 1});
  EXPECT_EQ(panel.Generation(), before);
  f.serial = 8;
  panel.SetFrame(f, Rect{0, 0, 1, 1});
  EXPECT_NE(panel.Generation(), before);
}

TEST(VideoPanel, FramesHandedOverFromAnotherThreadAreWhole) {
  VideoPanel panel(Rect{0, 0, 64, 64});
  std::atomic<bool> stop{false};
  // Each frame is filled with a single byte value that wraps past 255, so a frame partly
  // overwritten during a read would show different first and last bytes.
  std::thread decoder([&] {
    for (std::uint8_t v = 0; !stop; ++v) {
      PanelFrame f{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, v), Rect{}, 0};
      panel.SetFrame(std::move(f));
    }
  });
  for (int i = 0; i < 2000; ++i) {
    panel.ReadFrame([](const PanelFrame& f) {
      if (f.Empty()) return;
      ASSERT_EQ(f.rgba.size(), 64u * 64 * 4);
      EXPECT_EQ(f.rgba.front(), f.rgba.back()) << "a frame changed while it was read";
    });
  }
  stop = true;
  decoder.join();
}

TEST(TextGrid, CurrentRowStaysInView) {
  TextGrid grid(Rect{25, 205, 280, 150});
  // 150 / 25 gives 6 rows; one is the header, leaving 5 for data.
  grid.SetRowHeight(25);  // header + 5 rows
  ASSERT_EQ(grid.VisibleRows(), 5);
  EXPECT_EQ(grid.CurrentRow(), -1);
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 12; ++i) rows.push_back({"Game " + std::to_string(i), std::to_string(i)});
  grid.SetRows(rows);
  // An empty grid has no current row (-1); the first SetRows selects row 0.
  EXPECT_EQ(grid.CurrentRow(), 0);
  grid.SetCurrentRow(7);
  // Row 7 below the view scrolls so it is the last visible row: top = 7 - 5 + 1 = 3. Row 2 above
  // the top becomes the new top.
  EXPECT_EQ(grid.TopRow(), 3);
  grid.SetCurrentRow(2);
  EXPECT_EQ(grid.TopRow(), 2);
  grid.SetCurrentRow(99);
  // 99 is clamped to the last row, 11, and top becomes 11 - 5 + 1 = 7.
  EXPECT_EQ(grid.CurrentRow(), 11);
  EXPECT_EQ(grid.TopRow(), 7);
  rows.resize(3);
  grid.SetRows(rows);
  // Shrinking to 3 rows clamps the current row to 2, and all rows fit, so top is 0.
  EXPECT_EQ(grid.CurrentRow(), 2);
  EXPECT_EQ(grid.TopRow(), 0);
  grid.SetRows({});
  EXPECT_EQ(grid.CurrentRow(), -1);
}

TEST(TextGrid, RendersBackgroundHeaderAndMarkedRow) {
  TextGrid grid(Rect{0, 0, 200, 100});
  grid.SetRowHeight(20);
  grid.SetColumns({{"Games in Use", 150}, {"Credits", 50}});
  grid.SetRows({{"Alpha", "1"}, {"Beta", "2"}});
  grid.SetCurrentRow(1);
  grid.SetBackground(Color{128, 128, 128, 255});
  SurfacePtr s = MakeSurface(200, 100);
  Renderer r;
  r.DrawWidget(s.get(), grid, 0, 0);
  // With 20-pixel rows the header spans y 0..19, row 0 spans 20..39 and row 1 spans 40..59. y=90
  // is below every row and shows the background.
  EXPECT_EQ(PixelAt(s.get(), 198, 90), (Color{128, 128, 128, 255}));
  EXPECT_EQ(PixelAt(s.get(), 145, 10), (Color{192, 192, 192, 255})) << "header";
  EXPECT_EQ(PixelAt(s.get(), 198, 50), (Color{0, 0, 128, 255})) << "current row";
  EXPECT_EQ(PixelAt(s.get(), 198, 30), (Color{128, 128, 128, 255})) << "other row";
}

}  // namespace
}  // namespace skin
