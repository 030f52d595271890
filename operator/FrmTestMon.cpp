#include "operator/FrmTestMon.h"

#include "input/InputCodes.h"

namespace operator_screens {

TFrmTestMon::TFrmTestMon(skin::Desktop& desktop, platform::EventLoop& loop)
    : OperatorScreen(desktop, loop) {}

void TFrmTestMon::FormCreate() {
  // EXIT's texts also raise an action; this screen has no handler for it, so it does nothing.
  Skin().RunEvent(Skin().Find("BUT_EX"), skin::Event::Hover);
}

void TFrmTestMon::WMInputEvent(std::uint32_t code, std::int32_t) {
  if (code == static_cast<std::uint32_t>(input::kcStart1)) Close();
}

void TFrmTestMon::OnKeyPress(char key) {
  if (key == 'S' || key == 's') Close();
}

}  // namespace operator_screens
