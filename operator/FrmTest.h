#pragma once
// The operator's test menu, opened with the cabinet's test button and shown modally by the
// main form. It sets the coin-to-credit rate and the master volume, opens the settings screen
// (modally) and the input and monitor tests (on top, without blocking), clears the credits
// waiting to be played, restores factory settings, and is left from EXIT.
//
// It edits copies: the main form copies its settings in before showing the menu and takes them
// back, and saves them, after the menu closes. Coins that reach the menu are not counted.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "operator/OperatorScreen.h"
#include "platform/Audio.h"
#include "skin/SegmentLabel.h"

namespace operator_screens {

class TFrmSet;
class TFrmInp;
class TFrmTestMon;

class TFrmTest final : public OperatorScreen {
 public:
  // Menu items.
  static constexpr std::int32_t kItemCredits = 1;
  static constexpr std::int32_t kItemVolume = 2;
  static constexpr std::int32_t kItemSettings = 3;
  static constexpr std::int32_t kItemInputsTest = 4;
  static constexpr std::int32_t kItemMonitorTest = 5;
  static constexpr std::int32_t kItemClearCredits = 6;
  static constexpr std::int32_t kItemFactoryDefaults = 7;
  static constexpr std::int32_t kItemExit = 8;
  static constexpr std::int32_t kItems = 8;
  // Coin settings 1..5: 3 coins for 1 credit, 2/1, 1/1, 1 coin for 2 credits, 1/3.
  static constexpr std::int32_t kCoinSettings = 5;
  static constexpr std::int32_t kVolumeMax = 20;
  // Factory settings.
  static constexpr std::int32_t kDefaultVolume = 5;
  static constexpr std::int32_t kDefaultCoinSetting = 3;
  static constexpr std::int32_t kDefaultUpdateMode = 1;
  static constexpr std::int32_t kDefaultUpdatePeriod = 1;
  // The volume test tone.
  static constexpr int kToneHz = 3000;
  static constexpr int kToneMs = 500;
  static constexpr int kMaxToneLevel = 100;

  TFrmTest(skin::Desktop& desktop, platform::EventLoop& loop, platform::ToneGenerator& tone,
           TFrmSet& frmSet, TFrmInp& frmInp, TFrmTestMon& frmTestMon);
  ~TFrmTest() override;

  // The creation steps, once the skin is loaded: coin setting 1, volume 5 shown, first item lit.
  void FormCreate();

  void WMInputEvent(std::uint32_t code, std::int32_t lParam) override;

  // LB_1 shows the coin setting's rate label; VOL2 and VOL the volume's two digits.
  void ShowRate();
  void ShowVolume();
  // ZsCredits shows the credits, eight digits.
  void ShowCredits();
  // The level of the test tone at a volume step: volume x (volume / 4 + 1), at most 100.
  static int ToneLevel(std::int32_t volume);

  // --- values, copied in and out by the main form ---
  std::int32_t SelectedItem = 0;
  std::int32_t PreviousItem = 0;
  std::int32_t CoinSetting = 0;
  std::int32_t Credits = 0;
  std::int32_t Volume = 0;
  std::int32_t TotalCredits = 0;
  std::int32_t UpdateMode = 0;
  std::int32_t UpdatePeriod = 0;

  skin::SegmentLabel ZsCredits;

 private:
  void OnActivate() override;
  void OnKeyPress(char key) override;
  void SkeCustomAction(int action);
  void HandleInput(std::int32_t code);
  void Move(std::int32_t delta);
  void Step(std::int32_t delta);
  void VolumeChange(std::int32_t delta);
  void Confirm();
  void OpenSettings();
  void FactoryDefaults();
  void HighlightRedraw();

  platform::ToneGenerator& MpSound;
  TFrmSet& frmSet_;
  TFrmInp& frmInp_;
  TFrmTestMon& frmTestMon_;
};

}  // namespace operator_screens
