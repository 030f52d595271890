#include "operator/FrmInp.h"

#include <algorithm>

#include "input/InputCodes.h"

namespace operator_screens {

namespace {

using namespace input;

struct Lamp {
  std::int32_t code;
  int object;
};

// Which object of the panel picture each input lights. BUT_9 and BUT_16 are buttons the
// panel has no input for; there is no BUT_7.
constexpr std::array<Lamp, 21> kLamps = {{
    {kcEscape, 1},     {kcStart1, 2},     {kcP1Button1, 3},  {kcP1Button3, 4},  {kcP1Button5, 5},
    {kcP1Button2, 6},  {kcP1Button4, 8},  {kcStart2, 10},    {kcP2Button1, 11}, {kcP2Button3, 12},
    {kcP2Button5, 13}, {kcP2Button2, 14}, {kcP2Button4, 15}, {kcP1Left, 17},    {kcP1Up, 18},
    {kcP1Right, 19},   {kcP1Down, 20},    {kcP2Left, 21},    {kcP2Up, 22},      {kcP2Right, 23},
    {kcP2Down, 24},
}};

// Keyboard keys of the test: the player-1 start and stick.
struct KeyLamp {
  char key;
  int object;
};
constexpr std::array<KeyLamp, 5> kKeyLamps = {
    {{'1', 2}, {'8', 18}, {'2', 20}, {'4', 17}, {'6', 19}}};

}  // namespace

TFrmInp::TFrmInp(skin::Desktop& desktop, platform::EventLoop& loop)
    : OperatorScreen(desktop, loop), Timer1(loop, kLampMs, false), Timer2(loop, kExitTickMs, true) {
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.OnTimer = [this] { Timer2Timer(); };
}

int TFrmInp::ObjectOf(std::int32_t code) {
  for (const Lamp& l : kLamps)
    if (l.code == code) return l.object;
  return 0;
}

void TFrmInp::FormCreate() {
  LitObject = 1;
  for (int n = 1; n <= kObjects; ++n) {
    if (!Skin().Find(ButtonName(n))) continue;
    RequestedObject = n;
    Light();
  }
}

void TFrmInp::Light() {
  if (skin::SkinObject* lit = Skin().Find(ButtonName(LitObject)))
    Skin().RunEvent(lit, skin::Event::Leave);
  if (skin::SkinObject* requested = Skin().Find(ButtonName(RequestedObject))) {
    Skin().RunEvent(requested, skin::Event::Hover);
    LitObject = RequestedObject;
  }
  if (!Timer1.Enabled()) Timer1.SetEnabled(true);
}

void TFrmInp::LightObject(int n) {
  // The control lit before goes dark now, not only when its own input comes again, so no lamp
  // stays on for a control that is no longer pressed.
  RequestedObject = n;
  Light();
}

void TFrmInp::Timer1Timer() {
  ExitCounter = std::clamp(ExitCounter, 0, kExitCounterLimit) + 1;
  Timer1.SetEnabled(false);
  if (skin::SkinObject* lit = Skin().Find(ButtonName(LitObject)))
    Skin().RunEvent(lit, skin::Event::Leave);
}

void TFrmInp::Timer2Timer() {
  ExitCounter = std::clamp(ExitCounter, 0, kExitCounterLimit) + 1;
}

void TFrmInp::WMInputEvent(std::uint32_t code, std::int32_t) {
  const int object = ObjectOf(static_cast<std::int32_t>(code));
  if (object == 0) return;  // coins, the test button, the TV-mode input
  LightObject(object);
  if (code == static_cast<std::uint32_t>(kcStart1) ||
      code == static_cast<std::uint32_t>(kcStart2)) {
    const bool close = ExitCounter < kExitWithin;
    ExitCounter = 0;
    if (close) Close();
  }
}

void TFrmInp::OnKeyPress(char key) {
  if (key == 'S' || key == 's') {
    Close();
    return;
  }
  for (const KeyLamp& k : kKeyLamps) {
    if (k.key == key) {
      LightObject(k.object);
      return;
    }
  }
}

}  // namespace operator_screens
