// Images of the test menu skin (test.skin): the background LXtestUP with the eight item labels,
// its lit twin LXtestDWN, and the value strip LXtestBMPS (coin rates and volume digits).

#include <vector>

#include "tools/skingen/OperatorArt.h"
#include "tools/skingen/Theme.h"

namespace skingen {

namespace {

using namespace operator_art;

const std::vector<MenuItem>& Items() {
  static const std::vector<MenuItem> items = {
      {"CREDITS", {20, 46, 170, 33}, Rect::LTRB(20, 40, 520, 70)},
      {"MASTER VOLUME", {20, 96, 310, 30}, Rect::LTRB(20, 95, 330, 125)},
      {"SETTINGS AND COUNTERS", {19, 155, 470, 30}, Rect::LTRB(20, 155, 490, 185)},
      {"INPUTS TEST", {20, 211, 240, 30}, Rect::LTRB(20, 211, 260, 240)},
      {"MONITOR TEST", {20, 265, 270, 25}, Rect::LTRB(20, 265, 290, 290)},
      {"CLEAR CREDITS", {20, 315, 290, 25}, Rect::LTRB(20, 315, 310, 340)},
      {"FACTORY DEFAULTS", {21, 370, 365, 27}, Rect::LTRB(20, 370, 380, 395)},
      {"EXIT", {21, 425, 90, 25}, Rect::LTRB(20, 425, 110, 450)},
  };
  return items;
}

constexpr Rect kRateObject{550, 46, 70, 35};
constexpr Rect kVolumeObjects{558, 93, 56, 30};  // VOL2 and VOL side by side
constexpr Rect kCreditsCounter{450, 315, 152, 29};

void PaintBackground(Image& img, Fonts& fonts) {
  theme::Backdrop(img);
  Title(img, fonts, "TEST MENU", {170, 3, 300, 34});

  // Captions of the values, right of the items and clear of every item's part.
  Hint(img, fonts, "COINS / CREDIT", Rect::LTRB(400, 46, 540, 81), Align::Right);
  Hint(img, fonts, "LEVEL 00 - 20", Rect::LTRB(400, 93, 548, 123), Align::Right);
  Hint(img, fonts, "CREDITS", Rect::LTRB(330, 315, 440, 344), Align::Right);
  ValueWindow(img, kRateObject);
  ValueWindow(img, kVolumeObjects);
  ValueWindow(img, kCreditsCounter);

  // A rail down the left edge and the panel's controls at the bottom.
  const Rect rail{6, 44, 4, 410};
  const Mask railShape = RoundRectMask(kScreenW, kScreenH, rail, 2.0f);
  theme::OuterGlow(img, railShape, theme::kNeonCyan, 4.0f, 0.7f);
  img.Fill(railShape, Mix(theme::kNeonCyan, theme::kWhiteHot, 0.4f));
  Hint(img, fonts, "P1 STICK: CHOOSE / CHANGE     P1 START: CONFIRM",
       Rect::LTRB(150, 455, 632, 474), Align::Right);
}

}  // namespace

void PaintTestMenu(ArtSet& art) {
  Fonts& fonts = art.fonts();
  Image up(kScreenW, kScreenH);
  PaintBackground(up, fonts);
  Image down = up;
  for (const MenuItem& item : Items()) PaintMenuItem(up, down, fonts, item);
  art.Add("LXtestUP", std::move(up));
  art.Add("LXtestDWN", std::move(down));
  art.Add("LXtestBMPS", ValueStrip(fonts));
}

}  // namespace skingen
