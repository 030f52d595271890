/*
 * Holds the helpers the operator screens share: the keyboard-to-input mapping, the BUT_n names
 * used by menu highlights, and a base form that passes WM_INPUTEVENT on to WMInputEvent and puts
 * itself back on top when activated.
 */
#include "operator/OperatorScreen.h"

#include "input/InputCodes.h"

namespace operator_screens {

std::optional<std::int32_t> MenuKeyCode(char key) {
  switch (key) {
    case '8':
      return input::kcP1Up;
    case '2':
      return input::kcP1Down;
    case '4':
      return input::kcP1Left;
    case '6':
      return input::kcP1Right;
    case 'S':
    case 's':
      return input::kcStart1;
    default:
      return std::nullopt;
  }
}

std::string ButtonName(int n) {
  return "BUT_" + std::to_string(n);
}

// Leave runs before Hover, so when previous equals selected the button ends lit.
bool RedrawHighlight(skin::SkinEngine& skin, int previous, int selected) {
  if (skin::SkinObject* old = skin.Find(ButtonName(previous)))
    skin.RunEvent(old, skin::Event::Leave);
  skin::SkinObject* now = skin.Find(ButtonName(selected));
  if (!now) return false;
  skin.RunEvent(now, skin::Event::Hover);
  return true;
}

OperatorScreen::OperatorScreen(skin::Desktop& desktop, platform::EventLoop& loop)
    : skin::Form(desktop, loop) {}

void OperatorScreen::WndProc(const platform::Message& m) {
  if (m.msg == input::WM_INPUTEVENT) WMInputEvent(m.wParam, m.lParam);
}

void OperatorScreen::OnActivate() {
  // Runs on every activation, so a screen shown again returns to full screen on top.
  SetStayOnTop(true);
  SetBounds(0, 0, kWidth, kHeight);
}

}  // namespace operator_screens
