#pragma once
// The input test: a picture of the control panel on which each control lights for a moment
// when its input arrives, so the technician can check every switch. Shown on top of the test
// menu without blocking it; left by pressing both start buttons together.
//
// The lamp timer darkens the lit control 200 ms after it was lit. The exit counter counts the
// 200 ms ticks of a second timer that runs for the screen's whole life: a start input closes the
// screen only when fewer than two ticks came since the previous start input, so one press arms
// the rule and the other start button (or the same one reported again) within about 200 ms
// closes. Because the counter runs on while the screen is hidden, the first start press after
// opening never closes it.
//
// Main thread only.

#include <array>
#include <cstdint>

#include "operator/OperatorScreen.h"
#include "platform/EventLoop.h"

namespace operator_screens {

class TFrmInp final : public OperatorScreen {
 public:
  // Objects BUT_1..BUT_25 are tried at creation (some numbers have no object).
  static constexpr int kObjects = 25;
  static constexpr platform::Millis kLampMs = 200;
  static constexpr platform::Millis kExitTickMs = 200;
  // The counter is kept within 0..100 before each tick adds one.
  static constexpr std::int32_t kExitCounterLimit = 100;
  // A start input closes the screen when the counter is below this.
  static constexpr std::int32_t kExitWithin = 2;

  TFrmInp(skin::Desktop& desktop, platform::EventLoop& loop);

  // The creation steps, once the skin is loaded: every object is lit and darkened in turn; the
  // last one goes dark when the lamp timer fires.
  void FormCreate();

  // Takes the key reports the main form passes on (it passes no coins and no special reports).
  void WMInputEvent(std::uint32_t code, std::int32_t lParam) override;

  // Darkens the lit object, lights the requested one and starts the lamp timer if it is not
  // running (a running one is not restarted).
  void Light();
  void Timer1Timer();
  void Timer2Timer();

  // The object an input code lights; 0 for codes the test does not show.
  static int ObjectOf(std::int32_t code);

  std::int32_t LitObject = 1;
  std::int32_t RequestedObject = 0;
  std::int32_t ExitCounter = 0;

  platform::Timer Timer1;  // lamp: darkens the lit object once, then stops
  platform::Timer Timer2;  // advances the exit counter, always running

 private:
  void OnKeyPress(char key) override;
  void LightObject(int n);
};

}  // namespace operator_screens
