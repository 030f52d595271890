#pragma once
// The monitor test: a fixed pattern for adjusting the arcade monitor (colour bars, a grid, focus
// circles in the corners, grey steps) with a lit EXIT sign. Shown on top of the test menu
// without blocking it; player-1 start (or "S" on a keyboard) closes it and nothing else does.
//
// Main thread only.

#include <cstdint>

#include "operator/OperatorScreen.h"

namespace operator_screens {

class TFrmTestMon final : public OperatorScreen {
 public:
  TFrmTestMon(skin::Desktop& desktop, platform::EventLoop& loop);

  // The creation step, once the skin is loaded: EXIT shows lit.
  void FormCreate();

  // Takes every input the main form passes on; only player-1 start means anything.
  void WMInputEvent(std::uint32_t code, std::int32_t lParam) override;

 private:
  void OnKeyPress(char key) override;
};

}  // namespace operator_screens
