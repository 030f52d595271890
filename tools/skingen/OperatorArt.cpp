#include "tools/skingen/OperatorArt.h"

#include <algorithm>
#include <array>

#include "tools/skingen/Theme.h"

namespace skingen::operator_art {

namespace {

using theme::Light;

Rect Intersect(const Rect& a, const Rect& b) {
  const int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  const int r = std::min(a.Right(), b.Right()), btm = std::min(a.Bottom(), b.Bottom());
  return r > l && btm > t ? Rect{l, t, r - l, btm - t} : Rect{};
}

// Draws text in chrome with a dark rim, without a shadow that could spread past its box.
void PlainLetters(Image& img, const Mask& text) {
  const Rect ink = text.InkBounds();
  img.Fill(text.Dilated(1), Color::Hex(0x0A0420));
  img.Fill(text, VerticalGradient(float(ink.y), float(ink.Bottom()),
                                  {{0.0f, Color::Hex(0xFFFFFF)},
                                   {0.5f, Color::Hex(0xC6CCEA)},
                                   {0.52f, Color::Hex(0x8A94C2)},
                                   {1.0f, Color::Hex(0xDDE4FF)}}));
}

}  // namespace

void PaintMenuItem(Image& up, Image& down, Fonts& fonts, const MenuItem& item) {
  // The part of the image the object shows, and where on the screen it shows it.
  const Rect shown{item.source.x, item.source.y, std::min(item.object.w, item.source.w),
                   std::min(item.object.h, item.source.h)};
  const int dx = item.object.x - item.source.x, dy = item.object.y - item.source.y;
  // Where the object covers the plain background, in the image's own coordinates.
  const Rect covered{item.object.x, item.object.y, shown.w, shown.h};
  const Rect safe = Intersect(shown, covered);

  // The label sits on the left of the object, centred in its height as seen through it.
  const Rect onScreen{covered.x + 10, covered.y + 3, covered.w - 14, covered.h - 6};
  Rect box = onScreen.Offset(-dx, -dy);
  box = Intersect(box, safe.Inset(1));
  const int px = fonts.FitSize(theme::kBold, 21, item.label, box);
  const Mask text = fonts.Text(kScreenW, kScreenH, theme::kBold, px, item.label, box, Align::Left);
  PlainLetters(up, text);

  // Lit: a glossy bar filling the object, the label in neon over it. Drawn on a copy and taken
  // back only within the shown part, so no glow ends in a hard edge elsewhere.
  Image lit = down;
  const Rect bar = shown.Inset(2);
  const Mask barShape = RoundRectMask(kScreenW, kScreenH, bar, 7.0f);
  theme::OuterGlow(lit, barShape, theme::kNeonMagenta, 2.0f, 0.7f);
  theme::GlossFill(lit, barShape, bar, Color::Hex(0xE0209F), Color::Hex(0x4A0650), 0.35f);
  const Mask edge = RoundRingMask(kScreenW, kScreenH, bar, 7.0f, 1.5f);
  lit.Fill(edge, Mix(theme::kNeonMagenta, theme::kWhiteHot, 0.45f));
  lit.Fill(text.Dilated(2), Color::Hex(0x2A0030, 0.85f));
  theme::NeonText(lit, text, theme::kNeonYellow, Light::On, 3.0f);
  down.Put(lit.Crop(shown), shown.x, shown.y);
}

void ValueWindow(Image& img, const Rect& object) {
  const Rect ring{object.x - 4, object.y - 4, object.w + 8, object.h + 8};
  theme::OuterGlow(img, RoundRectMask(kScreenW, kScreenH, ring, 6.0f), theme::kNeonCyan, 4.0f,
                   0.35f);
  img.FillRect(ring.Inset(1), kWindowFill);
  theme::ChromeRing(img, ring, 6.0f, 2.5f);
  // The ring's inner hairline would cut into the window: fill the window flat again.
  img.FillRect(object, kWindowFill);
}

Image ValueStrip(Fonts& fonts) {
  Image strip(640, 340);  // see-through outside the cells; no command shows those parts
  struct Cell {
    std::string text;
    Rect cell;   // the part an object shows: the command's rectangle cut to the object
    Rect inObj;  // the object's box relative to the cell, to centre the text as seen
    Color color;
    int maxPx;
  };
  const Color rate = theme::kNeonYellow, digit = theme::kNeonGreen, mode = theme::kNeonCyan;
  std::vector<Cell> cells;
  const std::array<std::pair<const char*, int>, 5> rates = {
      {{"3/1", 30}, {"2/1", 148}, {"1/1", 270}, {"1/2", 392}, {"1/3", 520}}};
  for (const auto& [text, x] : rates)
    cells.push_back({text, {x, 50, 70, 35}, {0, 0, 70, 35}, rate, 24});
  const std::array<int, 10> digits = {40, 80, 115, 156, 198, 248, 294, 343, 396, 450};
  for (int d = 0; d < 10; ++d)
    cells.push_back({std::to_string(d), {digits[d], 85, 30, 30}, {0, 0, 30, 30}, digit, 24});
  // AUTO is shown 128 wide, MANUAL 145, both on the 145 x 35 object.
  cells.push_back({"AUTO", {2, 160, 128, 30}, {0, 0, 145, 35}, mode, 20});
  cells.push_back({"MANUAL", {176, 160, 145, 30}, {0, 0, 145, 35}, theme::kNeonOrange, 20});
  // The periods on the 160 x 30 object; 30 DAYS is only 25 rows high.
  cells.push_back({"30 DAYS", {20, 230, 160, 25}, {0, 0, 160, 30}, rate, 19});
  cells.push_back({"45 DAYS", {218, 230, 160, 30}, {0, 0, 160, 30}, rate, 19});
  cells.push_back({"60 DAYS", {20, 300, 160, 30}, {0, 0, 160, 30}, rate, 19});
  cells.push_back({"90 DAYS", {218, 300, 160, 30}, {0, 0, 160, 30}, rate, 19});

  for (const Cell& c : cells) {
    Image img(c.cell.w, c.cell.h, kWindowFill);
    // Centred on the object, kept inside the cell, with room for the glow.
    Rect box = Intersect(c.inObj, {0, 0, c.cell.w, c.cell.h}).Inset(4);
    const int textH = std::min(box.h, c.maxPx);
    box = {box.x, (std::min(c.inObj.h, c.cell.h) - textH) / 2, box.w, textH};
    const int px = fonts.FitSize(theme::kBold, c.maxPx, c.text, box);
    const Mask m =
        fonts.Text(img.Width(), img.Height(), theme::kBold, px, c.text, box, Align::Center);
    theme::NeonText(img, m, c.color, Light::On, 2.5f);
    strip.Put(img, c.cell.x, c.cell.y);
  }
  return strip;
}

void Title(Image& img, Fonts& fonts, const std::string& text, const Rect& box) {
  const int px = fonts.FitSize(theme::kBoldItalic, 30, text, box);
  const Mask m = fonts.Text(kScreenW, kScreenH, theme::kBoldItalic, px, text, box, Align::Center);
  theme::OuterGlow(img, m.Dilated(2), theme::kNeonMagenta, 6.0f, 0.8f);
  theme::MetalText(img, m, theme::ChromeStops(), Color::Hex(0x1A0630), 2);
}

void Hint(Image& img, Fonts& fonts, const std::string& text, const Rect& box, Align align) {
  const int px = fonts.FitSize(theme::kBold, 13, text, box);
  const Mask m = fonts.Text(kScreenW, kScreenH, theme::kBold, px, text, box, align);
  theme::NeonText(img, m, Mix(theme::kNeonCyan, theme::kWhiteHot, 0.3f), Light::On, 2.0f);
}

}  // namespace skingen::operator_art
