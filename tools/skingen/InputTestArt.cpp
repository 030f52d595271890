// Images of the input test skin (inptest.skin): a picture of the control panel, LXtestINPUTSUP
// with every control plain and LXtestINPUTSDWN with every control lit. The menu button, the two
// start buttons, two blocks of 2 x 3 buttons and two sticks drawn as four arrows each, and the
// words that say how to leave.
//
// Every button object shows the one button cell at 90,130,164,184, and the player-2 stick shows
// the player-1 arrows, so the panel's deck is one flat colour wherever a control lies: a part
// shown elsewhere then matches its surroundings.

#include <array>

#include "tools/skingen/OperatorArt.h"
#include "tools/skingen/Theme.h"

namespace skingen {

namespace {

using namespace operator_art;
using theme::Light;

const Color kDeck = Color::Hex(0x150C34);
constexpr Rect kDeckArea = Rect::LTRB(6, 36, 634, 454);

// The MENU object (16,43, 90 x 45) shows this part one column right and two rows up.
constexpr Rect kMenuPart = Rect::LTRB(15, 45, 110, 90);
constexpr Rect kStart1{196, 46, 88, 57};
constexpr Rect kStart2{491, 46, 88, 57};
constexpr Rect kButtonCell = Rect::LTRB(90, 130, 164, 184);
// Where the other button objects are; they show kButtonCell.
constexpr std::array<Rect, 11> kOtherButtons = {{{172, 129, 74, 54},
                                                 {252, 130, 74, 54},
                                                 {91, 184, 74, 54},
                                                 {172, 184, 74, 54},
                                                 {252, 184, 74, 54},
                                                 {387, 130, 74, 54},
                                                 {466, 130, 74, 54},
                                                 {546, 130, 74, 54},
                                                 {387, 184, 74, 54},
                                                 {466, 184, 74, 54},
                                                 {546, 184, 74, 54}}};

enum class Way { Left, Up, Right, Down };
struct Arrow {
  Way way;
  Rect part;  // the player-1 arrow object, also the part the player-2 arrow shows
};
constexpr std::array<Arrow, 4> kArrows = {{{Way::Left, {47, 312, 65, 35}},
                                           {Way::Up, {111, 251, 36, 61}},
                                           {Way::Right, {146, 312, 65, 35}},
                                           {Way::Down, {110, 341, 36, 61}}}};
// Player-2 arrow objects, in the order of kArrows.
constexpr std::array<Rect, 4> kP2Arrows = {
    {{342, 312, 65, 35}, {407, 251, 36, 61}, {442, 312, 65, 35}, {407, 341, 36, 61}}};
constexpr Rect kStick1 = Rect::LTRB(112, 312, 146, 341);
constexpr Rect kStick2 = Rect::LTRB(407, 312, 442, 341);

const Color kButtonLit = Color::Hex(0xFFB020);
const Color kButtonPlain = Color::Hex(0x6A4A10);

void ArcadeButton(Image& img, const Rect& cell, Light light) {
  const float cx = float(cell.x) + float(cell.w) * 0.5f, cy = float(cell.y) + float(cell.h) * 0.5f;
  const float r = 20.0f;
  const Mask bezel = EllipseMask(kScreenW, kScreenH, cx, cy, r + 3.0f, r + 3.0f);
  const Mask cap = EllipseMask(kScreenW, kScreenH, cx, cy, r, r);
  img.Fill(bezel.Blurred(1.5f).Shifted(1, 2), Color::Hex(0x000000, 0.6f));
  img.Fill(bezel, VerticalGradient(cy - r, cy + r, theme::ChromeStops()));
  const Rect capBox{int(cx - r), int(cy - r), int(2 * r), int(2 * r)};
  if (light == Light::On) {
    theme::OuterGlow(img, bezel, kButtonLit, 3.0f, 0.8f);
    theme::GlossFill(img, cap, capBox, Mix(kButtonLit, theme::kWhiteHot, 0.5f), kButtonLit, 0.5f);
  } else {
    theme::GlossFill(img, cap, capBox, kButtonPlain, Mix(kButtonPlain, theme::kInk, 0.5f), 0.3f);
  }
}

void StartButton(Image& img, Fonts& fonts, const Rect& obj, const std::string& text,
                 const Color& color, Light light) {
  const float cx = float(obj.x) + float(obj.w) * 0.5f, cy = float(obj.y) + 20.0f;
  const float r = 16.0f;
  const Mask bezel = EllipseMask(kScreenW, kScreenH, cx, cy, r + 3.0f, r + 3.0f);
  const Mask cap = EllipseMask(kScreenW, kScreenH, cx, cy, r, r);
  img.Fill(bezel, VerticalGradient(cy - r, cy + r, theme::ChromeStops()));
  const Rect capBox{int(cx - r), int(cy - r), int(2 * r), int(2 * r)};
  if (light == Light::On) {
    theme::OuterGlow(img, bezel, color, 3.0f, 0.8f);
    theme::GlossFill(img, cap, capBox, Mix(color, theme::kWhiteHot, 0.5f), color, 0.5f);
  } else {
    theme::GlossFill(img, cap, capBox, Mix(color, theme::kInk, 0.6f), Mix(color, theme::kInk, 0.8f),
                     0.3f);
  }
  const Rect label{obj.x + 2, obj.y + 41, obj.w - 4, 14};
  const Mask m = fonts.Text(kScreenW, kScreenH, theme::kBold, 12, text, label, Align::Center);
  theme::NeonText(img, m, color, light, 2.0f);
}

void MenuButton(Image& img, Fonts& fonts, Light light) {
  // Inside the part the object covers, as seen through it (one column right, two rows up).
  const Rect face = Rect::LTRB(20, 49, 101, 86);
  const Mask shape = RoundRectMask(kScreenW, kScreenH, face, 8.0f);
  const Color color = theme::kNeonCyan;
  if (light == Light::On) {
    theme::OuterGlow(img, shape, color, 2.5f, 0.8f);
    theme::GlossFill(img, shape, face, Mix(color, theme::kWhiteHot, 0.4f),
                     Mix(color, theme::kInk, 0.3f), 0.45f);
  } else {
    theme::GlossFill(img, shape, face, Color::Hex(0x243A6A), Color::Hex(0x0A1430), 0.3f);
  }
  theme::ChromeRing(img, face, 8.0f, 1.5f);
  const Mask text = fonts.Text(kScreenW, kScreenH, theme::kBold, 16, "MENU", face.Inset(5));
  img.Fill(text, light == Light::On ? theme::kInk : Color::Hex(0xC8D8FF));
}

void ArrowShape(Image& img, const Rect& part, Way way, Light light) {
  const float x0 = float(part.x) + 4, y0 = float(part.y) + 4;
  const float x1 = float(part.Right()) - 4, y1 = float(part.Bottom()) - 4;
  const float mx = (x0 + x1) * 0.5f, my = (y0 + y1) * 0.5f;
  std::vector<PointF> p;
  switch (way) {
    case Way::Left:
      p = {{x0, my},     {x0 + 18, y0},     {x0 + 18, my - 6}, {x1, my - 6},
           {x1, my + 6}, {x0 + 18, my + 6}, {x0 + 18, y1}};
      break;
    case Way::Right:
      p = {{x1, my},     {x1 - 18, y0},     {x1 - 18, my - 6}, {x0, my - 6},
           {x0, my + 6}, {x1 - 18, my + 6}, {x1 - 18, y1}};
      break;
    case Way::Up:
      p = {{mx, y0},     {x1, y0 + 18},     {mx + 6, y0 + 18}, {mx + 6, y1},
           {mx - 6, y1}, {mx - 6, y0 + 18}, {x0, y0 + 18}};
      break;
    case Way::Down:
      p = {{mx, y1},     {x1, y1 - 18},     {mx + 6, y1 - 18}, {mx + 6, y0},
           {mx - 6, y0}, {mx - 6, y1 - 18}, {x0, y1 - 18}};
      break;
  }
  const Mask m = PolygonMask(kScreenW, kScreenH, p);
  if (light == Light::On) {
    theme::NeonText(img, m, theme::kNeonGreen, Light::On, 2.5f);
  } else {
    img.Fill(m.Dilated(1), Color::Hex(0x06140A));
    img.Fill(m, Color::Hex(0x1E5A2C));
  }
}

void StickBall(Image& img, const Rect& area) {
  const float cx = float(area.x) + float(area.w) * 0.5f, cy = float(area.y) + float(area.h) * 0.5f;
  const Mask ball = EllipseMask(kScreenW, kScreenH, cx, cy, 11.0f, 11.0f);
  img.Fill(ball.Blurred(1.5f).Shifted(1, 2), Color::Hex(0x000000, 0.6f));
  theme::GlossFill(img, ball, {int(cx - 11), int(cy - 11), 22, 22}, Color::Hex(0xFF4A5A),
                   Color::Hex(0x7A0010), 0.6f);
}

// Draws a control into a copy and takes back only the part an object shows, so a glow never
// spills onto the deck where no object covers it.
template <typename Draw>
void Within(Image& img, const Rect& part, Draw draw) {
  Image layer = img;
  draw(layer);
  img.Put(layer.Crop(part), part.x, part.y);
}

void Panel(Image& img, Fonts& fonts, Light light) {
  theme::Backdrop(img);
  Title(img, fonts, "INPUTS TEST", {200, 2, 240, 31});
  const Mask deck = RoundRectMask(kScreenW, kScreenH, kDeckArea, 14.0f);
  theme::OuterGlow(img, deck, theme::kNeonMagenta, 5.0f, 0.5f);
  img.Fill(deck, kDeck);
  theme::ChromeRing(img, kDeckArea, 14.0f, 3.0f);

  Hint(img, fonts, "PLAYER 1", Rect::LTRB(91, 106, 326, 127));
  Hint(img, fonts, "PLAYER 2", Rect::LTRB(387, 106, 620, 127));
  StickBall(img, kStick1);
  StickBall(img, kStick2);
  const Mask exit = fonts.Text(kScreenW, kScreenH, theme::kBoldItalic, 22,
                               "EXIT (PRESS BOTH P1 AND P2)", Rect::LTRB(40, 412, 600, 444));
  theme::NeonText(img, exit, theme::kNeonYellow, Light::On, 4.0f);

  Within(img, kMenuPart, [&](Image& l) { MenuButton(l, fonts, light); });
  Within(img, kStart1,
         [&](Image& l) { StartButton(l, fonts, kStart1, "1P START", theme::kNeonCyan, light); });
  Within(img, kStart2,
         [&](Image& l) { StartButton(l, fonts, kStart2, "2P START", theme::kNeonMagenta, light); });
  Within(img, kButtonCell, [&](Image& l) { ArcadeButton(l, kButtonCell, light); });
  for (const Arrow& a : kArrows)
    Within(img, a.part, [&](Image& l) { ArrowShape(l, a.part, a.way, light); });
  // Where the other controls lie, the same pictures, so the plain panel reads whole.
  if (light == Light::Off) {
    for (const Rect& b : kOtherButtons)
      Within(img, b, [&](Image& l) { ArcadeButton(l, b, light); });
    for (std::size_t i = 0; i < kArrows.size(); ++i)
      Within(img, kP2Arrows[i],
             [&](Image& l) { ArrowShape(l, kP2Arrows[i], kArrows[i].way, light); });
  }
}

}  // namespace

void PaintInputTest(ArtSet& art) {
  Fonts& fonts = art.fonts();
  Image up(kScreenW, kScreenH);
  Panel(up, fonts, Light::Off);
  Image down(kScreenW, kScreenH);
  Panel(down, fonts, Light::On);
  art.Add("LXtestINPUTSUP", std::move(up));
  art.Add("LXtestINPUTSDWN", std::move(down));
}

}  // namespace skingen
