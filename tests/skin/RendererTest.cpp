/*
 * Tests Renderer::DrawSkin, which paints a SkinEngine's objects onto a 200x100 surface that is
 * cleared to grey before each draw, so grey means "nothing drawn here". The fixture writes a
 * 100x20 strip PNG, red in its left half and blue in its right, under a mixed-case file name, plus
 * an 8x8 green PNG. LoadSkin wraps each test's object sections in a header that sets the skin size
 * and a green disabled colour. The tests cover source cropping and clipping, missing images,
 * parent clipping and visibility, alpha blending, see-through pixels, clock-driven fades, and
 * caption colour and alignment. Fades run on the engine's virtual clock, so Advance steps them
 * forward exactly.
 */
#include "skin/Renderer.h"

#include <gtest/gtest.h>

#include "SkinTestUtil.h"
#include "platform/Clock.h"
#include "skin/SkinEngine.h"

namespace skin {
namespace {

using test::Near;
using test::PixelAt;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGrey{40, 40, 40, 255};

// A skin folder with a strip image: columns 0..49 red, 50..99 blue, 20 rows; plus a solid green
// image. Images are named in another case than the skin writes them.
class RendererTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = test::FreshDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    // The file is Strip.PNG while skins name it "strip" or "STRIP", so image lookup has to ignore
    // case.
    test::WritePng(dir / "Strip.PNG", 100, 20, [](int x, int) { return x < 50 ? kRed : kBlue; });
    test::WritePng(dir / "green.png", 8, 8, [](int, int) { return Color{0, 255, 0, 255}; });
    target = MakeSurface(200, 100);
    test::Clear(target.get(), kGrey);
  }

  void LoadSkin(const std::string& objects) {
    test::WriteText(dir / "t.skin",
                    "[skin]\nwidth=200\nheight=100\ndisabledcolor=#00FF00\n" + objects);
    engine.Load(dir, "t");
  }

  void Draw() {
    test::Clear(target.get(), kGrey);
    renderer.DrawSkin(target.get(), engine, 0, 0);
  }

  std::filesystem::path dir;
  platform::VirtualClock clock;
  SkinEngine engine{clock};
  Renderer renderer;
  SurfacePtr target;
};

TEST_F(RendererTest, ChangeImageShowsThePartUnscaledClippedToTheObject) {
  LoadSkin("[A]\nleft=10\ntop=10\nwidth=30\nheight=10\nimage=strip\nsrc=0,0,10,10\n");
  // The capitalised name still finds Strip.PNG.
  engine.RunCommand(engine.Find("A"), "ChangeImage(STRIP,40,0,100,20)");
  Draw();
  // Image columns 40..69 land on x 10..39: ten red, then blue.
  EXPECT_EQ(PixelAt(target.get(), 10, 10), kRed);
  EXPECT_EQ(PixelAt(target.get(), 19, 15), kRed);
  EXPECT_EQ(PixelAt(target.get(), 20, 10), kBlue);
  EXPECT_EQ(PixelAt(target.get(), 39, 19), kBlue);
  // The source is wider and taller than the object: nothing beyond its box.
  EXPECT_EQ(PixelAt(target.get(), 40, 10), kGrey);
  // Row 20 is one past the object's ten rows, starting at top 10.
  EXPECT_EQ(PixelAt(target.get(), 20, 20), kGrey);
  EXPECT_EQ(PixelAt(target.get(), 9, 10), kGrey);
}

// The source starts at column 95 and row 15 of a 100x20 image, so only a 5x5 corner exists. It is
// drawn unscaled at the object's top-left, and the rest of the 50x50 box shows no image.
TEST_F(RendererTest, SourceSmallerThanObjectOrPastTheImageDrawsOnlyWhatExists) {
  LoadSkin("[A]\nleft=0\ntop=0\nwidth=50\nheight=50\nimage=strip\nsrc=95,15,200,90\n");
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 0, 0), kBlue);
  EXPECT_EQ(PixelAt(target.get(), 4, 4), kBlue);
  EXPECT_EQ(PixelAt(target.get(), 5, 0), kGrey) << "the image ends after 5 columns";
  EXPECT_EQ(PixelAt(target.get(), 0, 5), kGrey) << "and after 5 rows";
}

// A missing image and an empty source part both leave only the object's blue fill colour.
TEST_F(RendererTest, MissingImageDrawsNothingButTheFill) {
  LoadSkin("[A]\nleft=0\ntop=0\nwidth=20\nheight=20\ncolor=#0000FF\nimage=nowhere\n");
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 5, 5), kBlue);
  engine.RunCommand(engine.Find("A"), "ChangeImage(strip,0,0,0,20)");  // empty part
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 5, 5), kBlue);
}

// The parent covers x and y from 10 to 29, so any part of the child from 30 on is cut off. Hiding
// the parent also hides the child, without the child's own visibility being touched.
TEST_F(RendererTest, ChildrenStayInsideTheParentAndHideWithIt) {
  LoadSkin(
      "[P]\nleft=10\ntop=10\nwidth=20\nheight=20\n"
      "[C]\nparent=P\nleft=25\ntop=25\nwidth=40\nheight=40\nimage=green\n");
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 26, 26), (Color{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(target.get(), 31, 26), kGrey) << "the image is only 8 wide";
  engine.Find("C")->ChangeImage("strip", SourceRect{0, 0, 100, 20});
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 29, 29), kRed);
  EXPECT_EQ(PixelAt(target.get(), 30, 29), kGrey) << "cut at the parent's right edge";
  EXPECT_EQ(PixelAt(target.get(), 29, 30), kGrey) << "cut at the parent's bottom edge";
  engine.Find("P")->SetVisible(false);
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 29, 29), kGrey);
}

// OVER draws the strip's red columns at alpha 128 over UNDER's blue, which gives about 128 red and
// 127 blue. Past OVER's 40 columns, UNDER's blue shows unmixed.
TEST_F(RendererTest, HalfTransparentObjectBlendsWithWhatIsBelow) {
  LoadSkin(
      "[UNDER]\nleft=0\ntop=0\nwidth=100\nheight=20\nimage=strip\nsrc=50,0,100,20\n"
      "[OVER]\nleft=0\ntop=0\nwidth=40\nheight=20\nalpha=128\nimage=strip\n");
  Draw();
  Color c = PixelAt(target.get(), 10, 10);
  EXPECT_TRUE(Near(c, Color{128, 0, 127, 255}, 4)) << "red half over blue";
  EXPECT_EQ(PixelAt(target.get(), 45, 10), kBlue);
}

// The left half of the image is fully transparent, so the object's blue fill shows through there.
// The fill is therefore drawn under the image.
TEST_F(RendererTest, SeeThroughPixelsOfAnImageShowWhatIsBelow) {
  test::WritePng(dir / "holes.png", 10, 10, [](int x, int) {
    return x < 5 ? Color{255, 255, 255, 0} : Color{255, 255, 255, 255};
  });
  LoadSkin("[A]\nleft=0\ntop=0\nwidth=10\nheight=10\ncolor=#0000FF\nimage=holes\n");
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 2, 2), kBlue);
  EXPECT_EQ(PixelAt(target.get(), 7, 2), kWhite);
}

// The fade runs over 200 clock units from the red source part to the blue one. Just after the
// command the pixel is still red. At 100 it is an even mix, about 127 red and 128 blue. At 200 it
// is pure blue.
TEST_F(RendererTest, FadeImageCrossFadesOnTheClock) {
  LoadSkin("[A]\nleft=0\ntop=0\nwidth=10\nheight=10\nimage=strip\nsrc=0,0,10,10\n");
  engine.RunCommand(engine.Find("A"), "FadeImage(strip,60,0,70,10,200)");
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 5, 5), kRed) << "the fade starts from the old look";
  clock.Advance(100);
  Draw();
  EXPECT_TRUE(Near(PixelAt(target.get(), 5, 5), Color{127, 0, 128, 255}, 4)) << "half way";
  clock.Advance(100);
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 5, 5), kBlue);
}

// With no image to fade to, the old look fades over the grey background. At 50 of 100, half red
// over grey is about (255+40)/2 = 148 red and (0+40)/2 = 20 green and blue. At 100 only grey
// remains.
TEST_F(RendererTest, FadeToAMissingImageFadesTheOldLookOut) {
  LoadSkin("[A]\nleft=0\ntop=0\nwidth=10\nheight=10\nimage=strip\nsrc=0,0,10,10\n");
  engine.RunCommand(engine.Find("A"), "FadeImage(missing,0,0,10,10,100)");
  clock.Advance(50);
  Draw();
  Color c = PixelAt(target.get(), 5, 5);
  EXPECT_TRUE(Near(c, Color{148, 20, 20, 255}, 4)) << "half red over grey";
  clock.Advance(50);
  Draw();
  EXPECT_EQ(PixelAt(target.get(), 5, 5), kGrey);
}

// Counts the pixels of a box that are close to a colour.
int CountNear(SDL_Surface* s, const Rect& box, Color c, int tolerance) {
  int n = 0;
  for (int y = box.top; y < box.Bottom(); ++y) {
    for (int x = box.left; x < box.Right(); ++x) {
      if (Near(PixelAt(s, x, y), c, tolerance)) ++n;
    }
  }
  return n;
}

// While enabled, the caption is drawn white on black with no green anywhere. When disabled, the
// same caption appears in the skin's #00FF00 disabled colour and no white remains. Each count uses
// a tolerance of 10 and a threshold of 50 pixels.
TEST_F(RendererTest, DisabledCaptionUsesTheSkinsDisabledColour) {
  LoadSkin(
      "[BUT_1]\nkind=button\nleft=0\ntop=0\nwidth=200\nheight=40\ncolor=#000000\n"
      "font=DejaVuSans-BoldOblique,16\ntextcolor=#FFFFFF\n");
  SkinObject* but = engine.Find("BUT_1");
  but->SetCaption(" GALAXIAN");
  Rect box{0, 0, 200, 40};
  Draw();
  int white = CountNear(target.get(), box, kWhite, 10);
  EXPECT_GT(white, 50) << "an enabled caption is drawn in its text colour";
  EXPECT_EQ(CountNear(target.get(), box, Color{0, 255, 0, 255}, 10), 0);

  but->SetEnabled(false);
  Draw();
  EXPECT_EQ(CountNear(target.get(), box, kWhite, 10), 0);
  EXPECT_GT(CountNear(target.get(), box, Color{0, 255, 0, 255}, 10), 50);
}

TEST_F(RendererTest, CaptionAlignmentPlacesTheText) {
  LoadSkin(
      "[L]\nleft=0\ntop=0\nwidth=200\nheight=30\ncolor=#000000\nalign=left\ncaption=I\n"
      "[R]\nleft=0\ntop=40\nwidth=200\nheight=30\ncolor=#000000\nalign=right\ncaption=I\n"
      "[C]\nleft=0\ntop=70\nwidth=200\nheight=30\ncolor=#000000\nalign=center\ncaption=I\n");
  Draw();
  // Returns the first and last column in a 30-row band whose red channel exceeds 128, or -1 for
  // both if nothing is lit.
  auto litColumns = [&](int top) {
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x) {
      for (int y = top; y < top + 30; ++y) {
        if (PixelAt(target.get(), x, y).r > 128) {
          if (first < 0) first = x;
          last = x;
        }
      }
    }
    return std::make_pair(first, last);
  };
  auto [l1, l2] = litColumns(0);
  auto [r1, r2] = litColumns(40);
  auto [c1, c2] = litColumns(70);
  // ASSERT guards the later checks: if no text were lit, -1 would pass the "less than" tests by
  // accident.
  ASSERT_GE(l1, 0);
  EXPECT_LT(l2, 20);
  EXPECT_GT(r1, 180);
  EXPECT_GT(c1, 90);
  EXPECT_LT(c2, 110);
}

}  // namespace
}  // namespace skin
