/*
 * Runs the test menu. Panel and keyboard inputs both go through HandleInput, which moves the
 * highlight, steps the coin setting or the volume, or acts on the selected item. The Show methods
 * draw the public fields: they fade spans of the LXtestBMPS strip into LB_1, VOL2 and VOL, and
 * ZsCredits shows Credits. The settings screen is shown modally, with its values copied in before
 * and read back after it returns. The input and monitor tests are shown without waiting.
 */
#include "operator/FrmTest.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "input/InputCodes.h"
#include "operator/FrmInp.h"
#include "operator/FrmSet.h"
#include "operator/FrmTestMon.h"

namespace operator_screens {

namespace {

using namespace input;

const skin::Rect kCreditsBounds{450, 315, 152, 29};
constexpr int kCreditDigits = 8;

// Where each value label lies in the strip LXtestBMPS: the rate labels 3/1 2/1 1/1 1/2 1/3 in
// one row, the digits 0..9 in the row below.
struct Span {
  int left, right;
};
// Indexed by CoinSetting - 1, so the spans follow coin settings 1..5 in order.
constexpr std::array<Span, TFrmTest::kCoinSettings> kRateLabels = {
    {{30, 100}, {148, 225}, {270, 360}, {392, 482}, {520, 600}}};
constexpr int kRateTop = 50, kRateBottom = 85;
// Indexed by digit value, so kDigits[7] is the span of the 7.
constexpr std::array<Span, 10> kDigits = {{{40, 80},
                                           {80, 110},
                                           {115, 145},
                                           {156, 190},
                                           {198, 238},
                                           {248, 290},
                                           {294, 332},
                                           {343, 382},
                                           {396, 430},
                                           {450, 488}}};
constexpr int kDigitTop = 85, kDigitBottom = 120;
constexpr int kValueFadeMs = 50;

// Builds the skin command that fades one span of the strip. For example, coin setting 3 gives
// FadeImage(LXtestBMPS,270,50,360,85,50).
std::string StripCommand(Span s, int top, int bottom) {
  char text[80];
  std::snprintf(text, sizeof text, "FadeImage(LXtestBMPS,%d,%d,%d,%d,%d)", s.left, top, s.right,
                bottom, kValueFadeMs);
  return text;
}

void ShowDigit(skin::SkinEngine& skin, const char* object, char digit) {
  // Anything but '0'..'9' is dropped, such as the '-' of a negative value, which keeps the index
  // inside kDigits.
  if (digit < '0' || digit > '9') return;
  skin.RunCommand(skin.Find(object), StripCommand(kDigits[digit - '0'], kDigitTop, kDigitBottom));
}

}  // namespace

TFrmTest::TFrmTest(skin::Desktop& desktop, platform::EventLoop& loop, platform::ToneGenerator& tone,
                   TFrmSet& frmSet, TFrmInp& frmInp, TFrmTestMon& frmTestMon)
    : OperatorScreen(desktop, loop),
      ZsCredits(kCreditDigits, kCreditsBounds),
      MpSound(tone),
      frmSet_(frmSet),
      frmInp_(frmInp),
      frmTestMon_(frmTestMon) {
  // Shows zeros until OnActivate draws Credits.
  ZsCredits.SetCaption("00000000");
  ZsCredits.SetColors(kCounterLit, kCounterUnlit, kCounterBackground);
  AddWidget(ZsCredits);
  Skin().OnCustomAction = [this](int action) { SkeCustomAction(action); };
}

TFrmTest::~TFrmTest() {
  // Clears the handler so the skin no longer calls into this menu once it is destroyed.
  Skin().OnCustomAction = nullptr;
}

void TFrmTest::FormCreate() {
  CoinSetting = 1;
  Volume = kDefaultVolume;
  ShowVolume();
  // Item 1 is lit only when BUT_1 exists; otherwise SelectedItem and PreviousItem keep their
  // values.
  if (Skin().Find(ButtonName(kItemCredits))) {
    SelectedItem = PreviousItem = kItemCredits;
    HighlightRedraw();
  }
}

void TFrmTest::OnActivate() {
  OperatorScreen::OnActivate();
  ShowCredits();
}

void TFrmTest::SkeCustomAction(int) {
  // Every item's Leave text raises an action; nothing on the menu answers it.
}

void TFrmTest::ShowRate() {
  // A setting out of range leaves the label as it was and keeps the index inside kRateLabels.
  if (CoinSetting < 1 || CoinSetting > kCoinSettings) return;
  Skin().RunCommand(Skin().Find("LB_1"),
                    StripCommand(kRateLabels[CoinSetting - 1], kRateTop, kRateBottom));
}

void TFrmTest::ShowVolume() {
  char text[16];
  // Volume 7 prints "07": the tens digit goes to VOL2 and the units digit to VOL.
  std::snprintf(text, sizeof text, "%02d", static_cast<int>(Volume));
  ShowDigit(Skin(), "VOL2", text[0]);
  ShowDigit(Skin(), "VOL", text[1]);
}

void TFrmTest::ShowCredits() {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", static_cast<int>(Credits));
  ZsCredits.SetCaption(text);
}

int TFrmTest::ToneLevel(std::int32_t volume) {
  // For example, volume 5 gives 5 x (5/4 + 1) = 10, and volume 20 gives 20 x 6 = 120, which is
  // capped at 100.
  const int multiplier = volume / 4 + 1;
  return std::min(volume * multiplier, kMaxToneLevel);
}

void TFrmTest::OnKeyPress(char key) {
  if (auto code = MenuKeyCode(key)) HandleInput(*code);
}

void TFrmTest::WMInputEvent(std::uint32_t code, std::int32_t) {
  HandleInput(static_cast<std::int32_t>(code));
}

void TFrmTest::HandleInput(std::int32_t code) {
  switch (code) {
    case kcP1Up:
      Move(-1);
      break;
    case kcP1Down:
      Move(+1);
      break;
    case kcP1Left:
      Step(-1);
      break;
    case kcP1Right:
      Step(+1);
      break;
    case kcStart1:
      Confirm();
      break;
    default:
      break;  // coins are never counted here; the test button's second report ends up here too
  }
}

void TFrmTest::HighlightRedraw() {
  // PreviousItem follows only when the new button exists, so the next redraw still leaves the
  // button that is actually lit.
  if (RedrawHighlight(Skin(), PreviousItem, SelectedItem)) PreviousItem = SelectedItem;
}

void TFrmTest::Move(std::int32_t delta) {
  // Wraps at both ends: up from item 1, or from 0 before FormCreate, gives 8, and down from 8
  // gives 1.
  if (delta < 0)
    SelectedItem = SelectedItem <= 1 ? kItems : SelectedItem - 1;
  else
    SelectedItem = SelectedItem >= kItems ? 1 : SelectedItem + 1;
  HighlightRedraw();
}

void TFrmTest::Step(std::int32_t delta) {
  if (SelectedItem == kItemCredits) {
    CoinSetting = Wrap(CoinSetting, delta, 1, kCoinSettings);
    ShowRate();
  } else if (SelectedItem == kItemVolume) {
    VolumeChange(delta);
  }
}

void TFrmTest::VolumeChange(std::int32_t delta) {
  Volume = Wrap(Volume, delta, 0, kVolumeMax);
  ShowVolume();
  const int level = ToneLevel(Volume);
  // A tone sounds on every step, at the same level on both sides. At volume 0 the level is 0.
  MpSound.Play(kToneHz, platform::Waveform::Triangle, kToneMs, level, level);
}

void TFrmTest::Confirm() {
  switch (SelectedItem) {
    case kItemCredits:
      ShowRate();
      break;
    case kItemSettings:
      OpenSettings();
      break;
    case kItemInputsTest:
      // Show returns at once, so the menu keeps running underneath the test.
      frmInp_.Show();
      break;
    case kItemMonitorTest:
      frmTestMon_.Show();
      break;
    case kItemClearCredits:
      Credits = 0;
      ShowCredits();
      break;
    case kItemFactoryDefaults:
      FactoryDefaults();
      break;
    case kItemExit:
      Close();
      break;
    default:
      break;
  }
}

void TFrmTest::OpenSettings() {
  // The settings screen's displays are drawn here because its activation refreshes only its lists.
  frmSet_.UpdateMode = UpdateMode;
  frmSet_.UpdatePeriod = UpdatePeriod;
  frmSet_.TotalCredits = TotalCredits;
  frmSet_.ShowTotalCredits();
  frmSet_.ShowUpdateMode();
  frmSet_.ShowUpdatePeriod();
  frmSet_.ShowModal();
  // Runs after ShowModal has returned, once the settings screen is closed.
  UpdateMode = frmSet_.UpdateMode;
  UpdatePeriod = frmSet_.UpdatePeriod;
  TotalCredits = frmSet_.TotalCredits;
}

void TFrmTest::FactoryDefaults() {
  // Credits and total credits stay; no tone. The main form stores all this when the menu closes.
  Volume = kDefaultVolume;
  UpdateMode = kDefaultUpdateMode;
  UpdatePeriod = kDefaultUpdatePeriod;
  CoinSetting = kDefaultCoinSetting;
  HighlightRedraw();
  ShowRate();
  ShowVolume();
}

}  // namespace operator_screens
