// Images of the settings screen skin (settings.skin): the background LXtestSETSUP with the item
// labels, the windows of the two values, the frames of the two game lists and of the credit
// counter; its lit twin LXtestSETSDWN; the two-state RESET button; and the value strip.

#include <vector>

#include "tools/skingen/OperatorArt.h"
#include "tools/skingen/Theme.h"

namespace skingen {

namespace {

using namespace operator_art;
using theme::Light;

const std::vector<MenuItem>& Items() {
  static const std::vector<MenuItem> items = {
      {"UPDATE", {25, 59, 160, 33}, Rect::LTRB(20, 60, 180, 90)},
      {"AUTO UPDATE PERIOD", {21, 109, 400, 30}, Rect::LTRB(20, 110, 430, 140)},
      {"MANUAL SELECTION", {20, 159, 380, 35}, Rect::LTRB(20, 160, 400, 200)},
      {"EXIT", {21, 416, 100, 35}, Rect::LTRB(20, 420, 120, 450)},
  };
  return items;
}

constexpr Rect kModeObject{471, 59, 145, 35};
constexpr Rect kPeriodObject{465, 110, 160, 30};
// The lists and the counter are drawn by the program; the background frames them.
constexpr Rect kGrid1{25, 205, 280, 150};
constexpr Rect kGrid2{316, 205, 280, 150};
constexpr Rect kCreditsCounter{470, 380, 152, 29};

// RESET: lit look at rows 0..60, plain at 68..128; see-through around the face, and the top
// rows too, where the period window's edge lies under the button.
constexpr int kResetW = 100;
constexpr int kResetH = 160;
constexpr int kResetLitTop = 0;
constexpr int kResetPlainTop = 68;
constexpr int kResetCellH = 60;

void ListFrame(Image& img, const Rect& grid) {
  const Rect ring{grid.x - 4, grid.y - 4, grid.w + 8, grid.h + 8};
  theme::OuterGlow(img, RoundRectMask(kScreenW, kScreenH, ring, 5.0f), theme::kNeonYellow, 4.0f,
                   0.3f);
  theme::ChromeRing(img, ring, 5.0f, 2.5f);
}

void PaintBackground(Image& img, Fonts& fonts) {
  theme::Backdrop(img);
  Title(img, fonts, "SETTINGS AND COUNTERS", {120, 8, 400, 36});
  ValueWindow(img, kModeObject);
  ValueWindow(img, kPeriodObject);
  Hint(img, fonts, "6 x START", Rect::LTRB(404, 160, 490, 196), Align::Right);
  ListFrame(img, kGrid1);
  ListFrame(img, kGrid2);
  Hint(img, fonts, "P2 STICK: MOVE / CHOOSE LIST     P2 START: EXCHANGE (MANUAL)",
       Rect::LTRB(25, 361, 600, 376));
  const Mask total = fonts.Text(kScreenW, kScreenH, theme::kBoldItalic, 22, "TOTAL CREDITS",
                                Rect::LTRB(250, 380, 458, 409), Align::Right);
  theme::MetalText(img, total, theme::GoldStops(), Color::Hex(0x2A0A00), 2);
  ValueWindow(img, kCreditsCounter);
  Hint(img, fonts, "P1 STICK: CHOOSE / CHANGE     P1 START: CONFIRM",
       Rect::LTRB(150, 455, 632, 474), Align::Right);
}

void ResetButton(Image& img, Fonts& fonts, int top, Light light) {
  const Rect face{6, top + 9, 88, 47};
  const Mask shape = RoundRectMask(kResetW, kResetH, face, 12.0f);
  if (light == Light::On) {
    theme::OuterGlow(img, shape, theme::kNeonRed, 3.0f, 0.9f);
    theme::GlossFill(img, shape, face, Color::Hex(0xFF5A4A), Color::Hex(0xA00010), 0.45f);
  } else {
    img.Fill(shape.Blurred(1.5f).Shifted(1, 2), Color::Hex(0x000000, 0.6f));
    theme::GlossFill(img, shape, face, Color::Hex(0x7A1420), Color::Hex(0x2A0208), 0.25f);
  }
  theme::ChromeRing(img, face, 12.0f, 2.0f);
  const Mask text =
      fonts.Text(kResetW, kResetH, theme::kBold, 20, "RESET", face.Inset(6), Align::Center);
  if (light == Light::On)
    theme::NeonText(img, text, theme::kWhiteHot, Light::On, 2.0f);
  else
    img.Fill(text, Color::Hex(0xE8B8B8));
}

Image Reset(Fonts& fonts) {
  Image img(kResetW, kResetH);
  ResetButton(img, fonts, kResetLitTop, Light::On);
  ResetButton(img, fonts, kResetPlainTop, Light::Off);
  // Keep each look inside its own cell: the lit glow must not reach the plain look's rows.
  for (int y = kResetLitTop + kResetCellH; y < kResetPlainTop; ++y)
    for (int x = 0; x < kResetW; ++x) img.Ref(x, y) = Color{0, 0, 0, 0};
  return img;
}

}  // namespace

void PaintSettings(ArtSet& art) {
  Fonts& fonts = art.fonts();
  Image up(kScreenW, kScreenH);
  PaintBackground(up, fonts);
  Image down = up;
  for (const MenuItem& item : Items()) PaintMenuItem(up, down, fonts, item);
  art.Add("LXtestSETSUP", std::move(up));
  art.Add("LXtestSETSDWN", std::move(down));
  art.Add("RESET", Reset(fonts));
  art.Add("LXtestBMPS", ValueStrip(fonts));
}

}  // namespace skingen
