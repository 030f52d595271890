#pragma once
// The operator screens as the program has them: the test menu, the settings screen, the input
// test and the monitor test, made once after the main form and living until the program ends.
// This set builds them, loads their skins, runs their creation steps, lets the main form open
// the test menu through TestMenu, and lists them for the main form's input routing.
//
// Main thread only.

#include <filesystem>
#include <functional>

#include "frontend/DbgFrm.h"
#include "operator/FrmInp.h"
#include "operator/FrmSet.h"
#include "operator/FrmTest.h"
#include "operator/FrmTestMon.h"

namespace frontend {

class OperatorScreenSet final : public TestMenu {
 public:
  // Skin folder names.
  static constexpr const char* kTestMenuSkin = "test";
  static constexpr const char* kSettingsSkin = "settings";
  static constexpr const char* kInputTestSkin = "inptest";
  static constexpr const char* kMonitorTestSkin = "montest";

  // The folder of a skin, by its name.
  using SkinLocator = std::function<std::filesystem::path(const char* name)>;

  // tone plays the volume test tone; catalogueFile is PARAMS2.DAT. A skin that cannot be loaded
  // is reported on standard error and leaves its screen without pictures, as the main menu does;
  // a catalogue that cannot be opened is reported by the settings screen.
  OperatorScreenSet(skin::Desktop& desktop, platform::EventLoop& loop,
                    platform::ToneGenerator& tone, const SkinLocator& skins,
                    std::filesystem::path catalogueFile);

  // For TDbgFrm::SetOperatorScreens.
  OperatorScreens& Screens() { return screens_; }

  // TestMenu: the main form's side of the test menu.
  void GiveValues(const TestMenuValues& v) override;
  void ShowModal() override;
  TestMenuValues TakeValues() const override;

  operator_screens::TFrmSet FrmSet;
  operator_screens::TFrmInp FrmInp;
  operator_screens::TFrmTestMon FrmTestMon;
  operator_screens::TFrmTest FrmTest;

 private:
  OperatorScreens screens_;
};

}  // namespace frontend
