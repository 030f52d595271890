#include "tools/skingen/MainMenuArt.h"

#include <array>
#include <string>

#include "tools/skingen/Theme.h"

// The menu program shows parts of these images on objects with commands like
// "ChangeImage(LXUP,22,402,90,435)": the part is drawn unscaled from the object's top-left. So
// every picture here is drawn relative to the object that will show it, and wherever a part is
// later shown over the background (banners, digits, arrows, player marks) its own background is a
// copy of the background under that object, so the swap never shows a seam.

namespace skingen {

namespace {

using theme::Light;

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// Menu buttons.
constexpr int kButtonLeft = 25;
constexpr std::array<int, 10> kButtonTops = {47, 82, 117, 152, 184, 219, 254, 289, 324, 359};
constexpr int kButtonW = 205;
constexpr int kButtonH = 33;
constexpr int kButtonCellH = 32;  // bt1 halves are 205x32

// Video area (the preview panel) and its contents.
constexpr Rect kVideo{250, 70, 340, 300};
constexpr Rect kOnePMark = Rect::LTRB(340, 205, 420, 255);
constexpr Rect kPlayerObj{450, 205, 60, 50};
constexpr Rect kWaitObj{325, 95, 220, 90};

// Page arrows: the released look is a part of the background shown on the arrow object, the
// pressed look a part of DnBtLeftRight.
constexpr Rect kLeftArrowObj{23, 399, 63, 35};
constexpr Rect kRightArrowObj{136, 399, 63, 35};
constexpr Rect kLeftReleasedSrc = Rect::LTRB(22, 402, 90, 435);
constexpr Rect kRightReleasedSrc = Rect::LTRB(138, 400, 206, 435);
constexpr Rect kLeftPressedSrc = Rect::LTRB(0, 6, 67, 42);
constexpr Rect kRightPressedSrc = Rect::LTRB(116, 4, 185, 42);
// The arrow button inside the object; rows below it stay empty because the left arrow's source
// is two rows shorter than its object and the background shows through there.
constexpr Rect kArrowFace{5, 2, 53, 24};

constexpr Rect kPageObj{200, 400, 40, 35};
// The digit window stays clear of the lower TOP TEN banner, which overlaps the page object's
// right edge.
constexpr Rect kPageWell{202, 402, 32, 29};
constexpr Rect kCreditsObj{563, 440, 42, 30};

// Banner (MSG) and the plain part of the background that hides it.
constexpr Rect kBannerObj{18, 435, 373, 43};
constexpr int kBannerBand = 50;  // Bt_Start rows per look
constexpr int kInsertCoinLitRow = 50;
constexpr int kPressStartLitRow = 100;
constexpr int kPressStartPlainRow = 150;
constexpr int kCoinDwnDx = 4, kCoinDwnDy = 2;
// Banner text stays inside the part every look covers (CoinDwn is the narrowest, 364 wide).
constexpr Rect kBannerText{10, 3, 346, 37};

constexpr Rect kTopTenArea = Rect::LTRB(236, 33, 594, 67);
constexpr Rect kTopTenDnArea = Rect::LTRB(236, 376, 594, 408);

constexpr int kNumbersCell = 40;
constexpr int kNumbersW = 11 * kNumbersCell + 1;  // digit k starts at 40k+1; the last is "10"
constexpr int kNumbersH = 35;

// ---- Pieces ----

enum class Arrow { Left, Right };
enum class Press { Released, Pressed };

void ArrowButton(Image& img, int ox, int oy, Arrow dir, Press press) {
  const int shift = press == Press::Pressed ? 1 : 0;
  const Rect face = kArrowFace.Offset(ox + shift, oy + shift);
  const Mask body = RoundRectMask(img.Width(), img.Height(), face, 9.0f);
  if (press == Press::Released)
    img.Fill(body.Blurred(1.5f).Shifted(1, 2), Color::Hex(0x000000, 0.6f));
  if (press == Press::Pressed) {
    theme::OuterGlow(img, body, theme::kNeonCyan, 2.0f, 0.5f);
    theme::GlossFill(img, body, face, Color::Hex(0x1E8FB8), Color::Hex(0x0A2E5C), 0.25f);
  } else {
    theme::GlossFill(img, body, face, Color::Hex(0x3B2C96), Color::Hex(0x120838), 0.35f);
  }
  theme::ChromeRing(img, face, 9.0f, 2.0f);

  // Triangle pointing the way the page moves.
  const float cx = float(face.x) + float(face.w) * 0.5f, cy = float(face.y) + float(face.h) * 0.5f;
  const float half = 8.0f, depth = 9.0f;
  std::vector<PointF> tri;
  if (dir == Arrow::Left)
    tri = {{cx - depth, cy}, {cx + depth * 0.8f, cy - half}, {cx + depth * 0.8f, cy + half}};
  else
    tri = {{cx + depth, cy}, {cx - depth * 0.8f, cy - half}, {cx - depth * 0.8f, cy + half}};
  const Mask arrow = PolygonMask(img.Width(), img.Height(), tri);
  theme::NeonText(img, arrow, press == Press::Pressed ? theme::kWhiteHot : theme::kNeonCyan,
                  Light::On, press == Press::Pressed ? 5.0f : 3.0f);
}

// A four-pointed glint.
void Sparkle(Image& img, float cx, float cy, float r, const Color& color) {
  const float w = r * 0.22f;
  const Mask star = PolygonMask(img.Width(), img.Height(),
                                {{cx, cy - r},
                                 {cx + w, cy - w},
                                 {cx + r, cy},
                                 {cx + w, cy + w},
                                 {cx, cy + r},
                                 {cx - w, cy + w},
                                 {cx - r, cy},
                                 {cx - w, cy - w}});
  theme::NeonText(img, star, color, Light::On, 3.0f);
}

// The slot a menu button sits in.
void ButtonSlot(Image& img, int top, Press press) {
  const Rect slot{kButtonLeft, top, kButtonW, kButtonH};
  const Mask shape = RoundRectMask(img.Width(), img.Height(), slot, 8.0f);
  theme::OuterGlow(img, shape, press == Press::Pressed ? theme::kNeonMagenta : theme::kNeonCyan,
                   3.0f, press == Press::Pressed ? 0.6f : 0.25f);
  theme::Well(img, slot, 8.0f, Color::Hex(0x0B0520));
  theme::ChromeRing(img, slot, 8.0f, 1.5f);
}

// A menu button face on a 205x32 cell at x.
void MenuButton(Image& img, int x, Light light) {
  const Rect face{x, 0, kButtonW, kButtonCellH};
  const Mask shape = RoundRectMask(img.Width(), img.Height(), face, 8.0f);
  if (light == Light::On) {
    theme::GlossFill(img, shape, face, Color::Hex(0xFF3DB8), Color::Hex(0x7A0A6A), 0.45f);
    // A neon edge says "this one"; nothing else, long game names use the whole width.
    const Mask edge = RoundRingMask(img.Width(), img.Height(), face.Inset(2), 6.0f, 1.6f);
    theme::NeonText(img, edge.Intersect(shape), theme::kNeonYellow, Light::On, 2.0f);
  } else {
    theme::GlossFill(img, shape, face, Color::Hex(0x3A2C9A), Color::Hex(0x140A44), 0.30f);
  }
  theme::ChromeRing(img, face, 8.0f, 2.0f);
}

// A player mark badge ("1P", "2P") inside box.
void PlayerBadge(Image& img, Fonts& fonts, const Rect& box, const std::string& text,
                 const Color& color, Light light) {
  // The glow stays well inside the 60x50 object around it, so it never ends in a hard edge.
  const Mask ring = RoundRingMask(img.Width(), img.Height(), box, 8.0f, 2.5f);
  theme::NeonText(img, ring, color, light, 2.5f);
  const int px = fonts.FitSize(theme::kBoldItalic, 26, text, box.Inset(6));
  const Mask letters = fonts.Text(img.Width(), img.Height(), theme::kBoldItalic, px, text,
                                  box.Inset(6), Align::Center);
  theme::NeonText(img, letters, color, light, 2.5f);
}

// ---- Background ----

void PaintBackground(Image& img, Fonts& fonts, Press press) {
  theme::Backdrop(img);

  // Logo above the buttons.
  const Mask logo = fonts.Text(kScreenW, kScreenH, theme::kBoldItalic, 34, "LUDRIX",
                               {kButtonLeft, 6, kButtonW, 34}, Align::Center);
  theme::OuterGlow(img, logo.Dilated(2), theme::kNeonMagenta, 7.0f, 0.8f);
  theme::MetalText(img, logo, theme::ChromeStops(), Color::Hex(0x1A0630), 2);

  // Tagline over the video area, above the TOP TEN band.
  const Mask tagline = fonts.Text(kScreenW, kScreenH, theme::kBoldItalic, 17, "SELECT YOUR GAME",
                                  Rect::LTRB(kTopTenArea.x, 6, kTopTenArea.Right(), 28));
  theme::NeonText(img, tagline, theme::kNeonCyan, Light::On, 4.0f);
  for (int side = 0; side < 2; ++side) {
    const Rect ink = tagline.InkBounds();
    Sparkle(img, side == 0 ? float(ink.x - 22) : float(ink.Right() + 22), 17.0f, 7.0f,
            side == 0 ? theme::kNeonMagenta : theme::kNeonYellow);
  }

  for (int top : kButtonTops) ButtonSlot(img, top, press);

  // Video frame: the ring sits just around the preview panel, with glowing side rails. The
  // bands above and below stay plain: the TOP TEN banners live there.
  const Rect ring{kVideo.x - 3, kVideo.y - 3, kVideo.w + 6, kVideo.h + 6};
  for (int side = 0; side < 2; ++side) {
    const Rect rail = side == 0 ? Rect{ring.x - 8, ring.y + 12, 6, ring.h - 24}
                                : Rect{ring.Right() + 2, ring.y + 12, 6, ring.h - 24};
    const Mask bar = RoundRectMask(kScreenW, kScreenH, rail, 3.0f);
    theme::OuterGlow(img, bar, side == 0 ? theme::kNeonMagenta : theme::kNeonCyan, 6.0f, 0.8f);
    theme::GlossFill(img, bar, rail, side == 0 ? theme::kNeonMagenta : theme::kNeonCyan,
                     Mix(side == 0 ? theme::kNeonMagenta : theme::kNeonCyan, theme::kInk, 0.5f),
                     0.4f);
  }
  img.FillRect(kVideo, Color::Hex(0x000000));
  theme::ChromeRing(img, ring, 3.0f, 3.0f);

  // 1P mark in the middle of the video area; shown again over the video while a game loads.
  PlayerBadge(img, fonts, {kOnePMark.x + 17, kOnePMark.y + 7, 46, 36}, "1P", theme::kNeonCyan,
              Light::On);

  // Bottom deck: page arrows with the word Page between them, the page digit window.
  ArrowButton(img, kLeftReleasedSrc.x, kLeftReleasedSrc.y, Arrow::Left, press);
  ArrowButton(img, kRightReleasedSrc.x, kRightReleasedSrc.y, Arrow::Right, press);
  const Mask page = fonts.Text(kScreenW, kScreenH, theme::kBoldItalic, 15, "Page",
                               Rect::LTRB(87, 402, 136, 432), Align::Center);
  theme::NeonText(img, page, Mix(theme::kNeonCyan, theme::kWhiteHot, 0.4f), Light::On, 3.0f);
  theme::Well(img, kPageWell, 5.0f, Color::Hex(0x05020C));
  theme::ChromeRing(img, kPageWell, 5.0f, 1.5f);

  // Banner tray: a dark glass strip in a chrome ring that runs off the bottom edge. Its top
  // edge is the banner's first row, not above it: the arrows' released looks are copied from
  // the rows just above. Inside, every row is one colour, so the hidden banner shows exactly this.
  const Rect tray{kBannerObj.x - 5, kBannerObj.y, kBannerObj.w + 10, 55};
  img.FillRect(tray.Inset(2),
               VerticalGradient(float(tray.y), float(tray.Bottom() - 10),
                                {{0, Color::Hex(0x1A0B3A)}, {1, Color::Hex(0x080312)}}));
  theme::ChromeRing(img, tray, 3.0f, 2.5f);

  // Credits: the word and the window of the seven-segment display.
  const Rect credWell{kCreditsObj.x - 4, kCreditsObj.y - 4, kCreditsObj.w + 8, kCreditsObj.h + 8};
  theme::OuterGlow(img, RoundRectMask(kScreenW, kScreenH, credWell, 5.0f), theme::kNeonRed, 5.0f,
                   0.5f);
  theme::Well(img, credWell, 5.0f, Color::Hex(0x000000));
  theme::ChromeRing(img, credWell, 5.0f, 2.0f);
  const Mask credits =
      fonts.Text(kScreenW, kScreenH, theme::kBoldItalic, 24, "Credits",
                 Rect::LTRB(420, credWell.y, credWell.x - 10, credWell.Bottom()), Align::Right);
  theme::MetalText(img, credits, theme::GoldStops(), Color::Hex(0x2A0A00), 2);
}

// ---- Images ----

// The plain tray under the banner object, as one band of Bt_Start.
Image BannerPlate(const Image& lxup, int w, int h) {
  Image plate = lxup.Crop({kBannerObj.x, kBannerObj.y, w, h});
  // Rows below the screen continue the last visible row.
  const int visible = kScreenH - kBannerObj.y;
  for (int y = visible; y < h; ++y)
    for (int x = 0; x < w; ++x) plate.Ref(x, y) = plate.At(x, visible - 1);
  return plate;
}

enum class Word { InsertCoin, PressStart };

void BannerWord(Image& img, Fonts& fonts, int dx, int dy, Word word, Light light) {
  const std::string text = word == Word::InsertCoin ? "INSERT COIN" : "PRESS START";
  const Color color = word == Word::InsertCoin ? theme::kNeonYellow : theme::kNeonGreen;
  const Rect box = kBannerText.Offset(dx, dy);
  const int px = fonts.FitSize(theme::kBoldItalic, 30, text, box.Inset(4));
  const Mask letters = fonts.Text(img.Width(), img.Height(), theme::kBoldItalic, px, text,
                                  box.Inset(4), Align::Center);
  theme::NeonText(img, letters, color, light, 6.0f);
  // Arrow chevrons either side when lit draw the eye.
  if (light == Light::On) {
    const Rect ink = letters.InkBounds();
    const float cy = float(ink.y + ink.h / 2);
    for (int side = 0; side < 2; ++side) {
      const float tip = side == 0 ? float(ink.x - 12) : float(ink.Right() + 12);
      const float back = side == 0 ? tip - 10.0f : tip + 10.0f;
      const Mask chevron =
          PolygonMask(img.Width(), img.Height(), {{back, cy - 8}, {tip, cy}, {back, cy + 8}});
      theme::NeonText(img, chevron, color, Light::On, 3.0f);
    }
  }
}

Image BtStart(const Image& lxup, Fonts& fonts) {
  Image img(380, 370);
  for (int band = 0; band * kBannerBand < img.Height(); ++band)
    img.Put(BannerPlate(lxup, img.Width(), kBannerBand), 0, band * kBannerBand);
  BannerWord(img, fonts, 0, kInsertCoinLitRow, Word::InsertCoin, Light::On);
  BannerWord(img, fonts, 0, kPressStartLitRow, Word::PressStart, Light::On);
  BannerWord(img, fonts, 0, kPressStartPlainRow, Word::PressStart, Light::Off);
  return img;
}

Image CoinDwn(const Image& lxup, Fonts& fonts) {
  // Shown from (4,2) on the banner object: the same picture as the lit row, shifted by that much.
  Image img(kCoinDwnDx + kBannerObj.w, kCoinDwnDy + kBannerBand);
  img.Put(lxup.Crop({kBannerObj.x - kCoinDwnDx, kBannerObj.y - kCoinDwnDy, img.Width(),
                     kScreenH - kBannerObj.y + kCoinDwnDy}),
          0, 0);
  const Image plate = BannerPlate(lxup, kBannerObj.w, kBannerBand);
  img.Put(plate, kCoinDwnDx, kCoinDwnDy);
  BannerWord(img, fonts, kCoinDwnDx, kCoinDwnDy, Word::InsertCoin, Light::Off);
  return img;
}

Image ButtonSheet(Fonts&) {
  Image img(2 * kButtonW, kButtonCellH);
  MenuButton(img, 0, Light::Off);
  MenuButton(img, kButtonW, Light::On);
  return img;
}

Image Numbers(const Image& lxup, Fonts& fonts) {
  Image img(kNumbersW, kNumbersH);
  const Image cell = lxup.Crop(kPageObj);
  img.Put(cell.Crop({kPageObj.w - 1, 0, 1, kNumbersH}), 0, 0);
  for (int k = 0; k <= 10; ++k) {
    const int x = kNumbersCell * k + 1;
    img.Put(cell, x, 0);
    const Rect box = kPageWell.Offset(x - kPageObj.x, -kPageObj.y).Inset(4);
    const std::string digits = std::to_string(k);
    const int px = fonts.FitSize(theme::kBold, 24, digits, box);
    const Mask m = fonts.Text(img.Width(), img.Height(), theme::kBold, px, digits, box);
    theme::NeonText(img, m, theme::kNeonYellow, Light::On, 3.0f);
  }
  return img;
}

Image PleaseWait(const Image& lxup, Fonts& fonts) {
  // Plain look at (60,0), lit at (60,105); both shown on the WAIT object.
  Image img(300, 200);
  const Image under = lxup.Crop(kWaitObj);
  for (int row : {0, 105}) {
    img.Put(under, 60, row);
    const Rect box{60 + 8, row + 6, kWaitObj.w - 16, kWaitObj.h - 12};
    const Light light = row == 0 ? Light::Off : Light::On;
    const Mask top = fonts.Text(img.Width(), img.Height(), theme::kBoldItalic, 36, "PLEASE",
                                {box.x, box.y, box.w, box.h / 2}, Align::Center);
    const Mask bottom = fonts.Text(img.Width(), img.Height(), theme::kBoldItalic, 36, "WAIT",
                                   {box.x, box.y + box.h / 2, box.w, box.h / 2}, Align::Center);
    theme::NeonText(img, top.Union(bottom), theme::kNeonOrange, light, 6.0f);
  }
  return img;
}

Image PlayerMarks(const Image& lxup, Fonts& fonts) {
  // 2P at 0..60, crossed-out 2P at 60..120, each on the video black under the PLAYER object.
  Image img(155, 50);
  const Image under = lxup.Crop(kPlayerObj);
  img.Put(under, 0, 0);
  img.Put(under, 60, 0);
  img.Put(under.Crop({0, 0, 35, 50}), 120, 0);
  PlayerBadge(img, fonts, {7, 7, 46, 36}, "2P", theme::kNeonMagenta, Light::On);
  // Crossed out: the badge unlit and a red slash over it, so "2P" still reads underneath.
  PlayerBadge(img, fonts, {67, 7, 46, 36}, "2P", Mix(theme::kNeonMagenta, theme::kWhiteHot, 0.3f),
              Light::Off);
  const Mask slash = LineMask(155, 50, {70, 41}, {110, 9}, 4.0f);
  theme::NeonText(img, slash, theme::kNeonRed, Light::On, 3.0f);
  return img;
}

Image PressedArrows(const Image& lxup) {
  // Pressed left at (0,6), pressed right at (116,4); each on the background under its object.
  Image img(185, 42);
  img.Put(lxup.Crop(kLeftArrowObj), kLeftPressedSrc.x, kLeftPressedSrc.y);
  img.Put(lxup.Crop(kRightArrowObj), kRightPressedSrc.x, kRightPressedSrc.y);
  ArrowButton(img, kLeftPressedSrc.x, kLeftPressedSrc.y, Arrow::Left, Press::Pressed);
  ArrowButton(img, kRightPressedSrc.x, kRightPressedSrc.y, Arrow::Right, Press::Pressed);
  return img;
}

Image TopTenBanner(Fonts& fonts, int height) {
  // Drawn bold and bright: the upper banner object is half transparent, and dark metal tones
  // would turn to mud there.
  Image img(359, 34);
  const Rect ribbon{1, 1, 356, height - 2};
  const Mask shape = RoundRectMask(img.Width(), img.Height(), ribbon, float(ribbon.h) * 0.5f);
  theme::GlossFill(img, shape, ribbon, Color::Hex(0x4A0C66), Color::Hex(0x12031E), 0.25f);
  theme::ChromeRing(img, ribbon, float(ribbon.h) * 0.5f, 2.0f);
  const Mask text = fonts.Text(img.Width(), img.Height(), theme::kBoldItalic, 23,
                               "\u2605 TOP TEN \u2605", ribbon.Inset(5), Align::Center);
  img.Fill(text.Dilated(2), Color::Hex(0x2A0038));
  theme::NeonText(img, text, Mix(theme::kNeonYellow, theme::kWhiteHot, 0.45f), Light::On, 3.0f);
  return img;
}

Image TestBadge(Fonts& fonts) {
  Image img(90, 34);
  const Rect face{1, 1, 88, 32};
  const Mask shape = RoundRectMask(90, 34, face, 6.0f);
  theme::GlossFill(img, shape, face, Color::Hex(0xFFD000), Color::Hex(0xC07000), 0.4f);
  theme::ChromeRing(img, face, 6.0f, 2.0f);
  const Mask text = fonts.Text(90, 34, theme::kBold, 20, "TEST", face.Inset(4), Align::Center);
  img.Fill(text, Color::Hex(0x1A0A00));
  return img;
}

Image ArrowPair(const Image& lxup, Arrow dir) {
  // Released look at 0, pressed look at 63, each 63x35.
  const Rect under = dir == Arrow::Left ? kLeftArrowObj : kRightArrowObj;
  Image img(2 * under.w, under.h);
  img.Put(lxup.Crop(under), 0, 0);
  img.Put(lxup.Crop(under), under.w, 0);
  ArrowButton(img, 0, 0, dir, Press::Released);
  ArrowButton(img, under.w, 0, dir, Press::Pressed);
  return img;
}

Image ButtonStates(Fonts&) {
  // Four looks stacked by 33 rows: plain, lit, pressed (lit, one row down), dark.
  Image img(kButtonW, 4 * kButtonH);
  for (int i = 0; i < 4; ++i) {
    Image cell(2 * kButtonW, kButtonCellH);
    MenuButton(cell, 0, Light::Off);
    MenuButton(cell, kButtonW, Light::On);
    Image look = cell.Crop({i == 0 || i == 3 ? 0 : kButtonW, 0, kButtonW, kButtonCellH});
    if (i == 2) look.Map([](int, int, const Color& c) { return c.Scaled(0.8f); });
    if (i == 3) look.Map([](int, int, const Color& c) { return c.Scaled(0.45f); });
    img.Put(look, 0, i * kButtonH + (i == 2 ? 1 : 0));
  }
  return img;
}

}  // namespace

void PaintMainMenu(ArtSet& art) {
  Fonts& fonts = art.fonts();
  Image lxup(kScreenW, kScreenH);
  PaintBackground(lxup, fonts, Press::Released);
  Image lxdwn(kScreenW, kScreenH);
  PaintBackground(lxdwn, fonts, Press::Pressed);

  art.Add("Bt_Start", BtStart(lxup, fonts));
  art.Add("CoinDwn", CoinDwn(lxup, fonts));
  art.Add("bt1", ButtonSheet(fonts));
  art.Add("btns", ButtonStates(fonts));
  art.Add("Numbers", Numbers(lxup, fonts));
  art.Add("PleasWait2", PleaseWait(lxup, fonts));
  art.Add("PLAYER", PlayerMarks(lxup, fonts));
  art.Add("DnBtLeftRight", PressedArrows(lxup));
  art.Add("TOPTENUP", TopTenBanner(fonts, 34));
  art.Add("TOPTENDN", TopTenBanner(fonts, 32));
  art.Add("BT_TEST", TestBadge(fonts));
  art.Add("Bt_Left", ArrowPair(lxup, Arrow::Left));
  art.Add("Bt_Right", ArrowPair(lxup, Arrow::Right));
  art.Add("LXDWN", std::move(lxdwn));
  art.Add("LXUP", std::move(lxup));
}

}  // namespace skingen
