// Images of the monitor test skin (montest.skin): the test pattern LXMONTESTUP - a grid, colour
// bars, grey steps, focus circles in the corners and a centre circle - with an EXIT sign at the
// bottom centre, and LXMONTESTDWN, the same with EXIT lit.

#include <array>
#include <cmath>

#include "tools/skingen/OperatorArt.h"
#include "tools/skingen/Theme.h"

namespace skingen {

namespace {

using namespace operator_art;

constexpr int kGridStep = 40;
constexpr Rect kBars{80, 120, 480, 120};
constexpr Rect kSteps{80, 280, 480, 60};
constexpr int kCornerRadius = 44;
constexpr int kCentreRadius = 200;
constexpr Rect kExit = Rect::LTRB(276, 385, 371, 414);  // the part EXIT shows (90 x 29 of it)
const Color kLine = Color::Hex(0xE0E0E0);

void Circle(Image& img, float cx, float cy, float r, float width) {
  const Mask outer = EllipseMask(kScreenW, kScreenH, cx, cy, r + width * 0.5f, r + width * 0.5f);
  const Mask inner = EllipseMask(kScreenW, kScreenH, cx, cy, r - width * 0.5f, r - width * 0.5f);
  img.Fill(outer.Minus(inner), kLine);
}

void Cross(Image& img, float cx, float cy, float half) {
  img.Fill(LineMask(kScreenW, kScreenH, {cx - half, cy}, {cx + half, cy}, 1.5f), kLine);
  img.Fill(LineMask(kScreenW, kScreenH, {cx, cy - half}, {cx, cy + half}, 1.5f), kLine);
}

void Pattern(Image& img, Fonts& fonts) {
  img.FillRect({0, 0, kScreenW, kScreenH}, Color::Hex(0x000000));
  // Grid, with the outermost lines on the screen's edge pixels.
  for (int x = 0; x <= kScreenW; x += kGridStep)
    img.FillRect({std::min(x, kScreenW - 1), 0, 1, kScreenH}, kLine);
  for (int y = 0; y <= kScreenH; y += kGridStep)
    img.FillRect({0, std::min(y, kScreenH - 1), kScreenW, 1}, kLine);

  // Colour bars at full intensity, in falling brightness.
  const std::array<std::uint32_t, 8> bars = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                             0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  const int barW = kBars.w / int(bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i)
    img.FillRect({kBars.x + int(i) * barW, kBars.y, barW, kBars.h}, Color::Hex(bars[i]));

  // Grey steps from black to white.
  constexpr int kStepCount = 8;
  const int stepW = kSteps.w / kStepCount;
  for (int i = 0; i < kStepCount; ++i) {
    const float v = float(i) / float(kStepCount - 1);
    img.FillRect({kSteps.x + i * stepW, kSteps.y, stepW, kSteps.h}, Color{v, v, v, 1.0f});
  }
  img.FillRect({kSteps.x - 1, kSteps.y - 1, kSteps.w + 2, 1}, kLine);
  img.FillRect({kSteps.x - 1, kSteps.Bottom(), kSteps.w + 2, 1}, kLine);

  // Focus circles with crosses in the corners, and the centre circle for the geometry.
  for (float cx : {60.0f, 580.0f})
    for (float cy : {60.0f, 420.0f}) {
      Circle(img, cx, cy, float(kCornerRadius), 2.0f);
      Circle(img, cx, cy, float(kCornerRadius) * 0.5f, 1.5f);
      Cross(img, cx, cy, float(kCornerRadius) + 6.0f);
    }
  Circle(img, 320.0f, 240.0f, float(kCentreRadius), 2.0f);
  Cross(img, 320.0f, 240.0f, 12.0f);

  // The caption sits between the bars and the steps, on a black plate.
  const Rect plate{220, 248, 200, 24};
  img.FillRect(plate, Color::Hex(0x000000));
  const Mask caption = fonts.Text(kScreenW, kScreenH, theme::kBold, 16, "MONITOR TEST",
                                  plate.Inset(3), Align::Center);
  img.Fill(caption, kLine);
  const Rect hint{240, 418, 160, 20};
  img.FillRect(hint, Color::Hex(0x000000));
  const Mask press =
      fonts.Text(kScreenW, kScreenH, theme::kBold, 12, "1P START", hint.Inset(3), Align::Center);
  img.Fill(press, Color::Hex(0xA0A0A0));
}

void ExitSign(Image& img, Fonts& fonts, theme::Light light) {
  // The object is 90 wide: the sign stays within the first 90 columns of the part.
  const Rect face{kExit.x + 2, kExit.y + 2, 86, kExit.h - 4};
  Image sign = img.Crop(kExit);
  const Rect local = face.Offset(-kExit.x, -kExit.y);
  const Mask shape = RoundRectMask(sign.Width(), sign.Height(), local, 6.0f);
  if (light == theme::Light::On)
    theme::GlossFill(sign, shape, local, Color::Hex(0xFF3A3A), Color::Hex(0x900010), 0.4f);
  else
    theme::GlossFill(sign, shape, local, Color::Hex(0x3A3A3A), Color::Hex(0x141414), 0.25f);
  theme::ChromeRing(sign, local, 6.0f, 1.5f);
  const Mask text = fonts.Text(sign.Width(), sign.Height(), theme::kBold, 18, "EXIT",
                               local.Inset(4), Align::Center);
  if (light == theme::Light::On)
    theme::NeonText(sign, text, theme::kNeonYellow, theme::Light::On, 2.0f);
  else
    sign.Fill(text, Color::Hex(0xC0C0C0));
  img.Put(sign, kExit.x, kExit.y);
}

}  // namespace

void PaintMonitorTest(ArtSet& art) {
  Fonts& fonts = art.fonts();
  Image up(kScreenW, kScreenH);
  Pattern(up, fonts);
  Image down = up;
  ExitSign(up, fonts, theme::Light::Off);
  ExitSign(down, fonts, theme::Light::On);
  art.Add("LXMONTESTUP", std::move(up));
  art.Add("LXMONTESTDWN", std::move(down));
}

}  // namespace skingen
