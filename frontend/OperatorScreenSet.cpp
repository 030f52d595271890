/*
 * Builds the four operator screens, loads their skins, runs their creation steps and serves as the
 * test menu the main form opens. Members are built in declaration order, so the settings, input
 * and monitor screens exist before the test menu, which takes them as arguments. All skins are
 * loaded before any FormCreate runs. GiveValues copies the settings into the test menu, ShowModal
 * runs it and TakeValues reads the edited values back, so the main form calls them in that order.
 */
#include "frontend/OperatorScreenSet.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace frontend {

namespace {

// A failed load is only written to standard error, so one broken skin does not stop the other
// screens from being built.
void LoadSkin(skin::Form& form, const OperatorScreenSet::SkinLocator& skins, const char* name) {
  try {
    form.Skin().Load(skins(name), name);
  } catch (const std::exception& e) {
    // Without its skin the screen shows no pictures but still takes input, like the main menu.
    std::fprintf(stderr, "ludrix: %s\n", e.what());
  }
}

}  // namespace

OperatorScreenSet::OperatorScreenSet(skin::Desktop& desktop, platform::EventLoop& loop,
                                     platform::ToneGenerator& tone, const SkinLocator& skins,
                                     std::filesystem::path catalogueFile)
    : FrmSet(desktop, loop, std::move(catalogueFile)),
      FrmInp(desktop, loop),
      FrmTestMon(desktop, loop),
      FrmTest(desktop, loop, tone, FrmSet, FrmInp, FrmTestMon) {
  LoadSkin(FrmTest, skins, kTestMenuSkin);
  LoadSkin(FrmSet, skins, kSettingsSkin);
  LoadSkin(FrmTestMon, skins, kMonitorTestSkin);
  LoadSkin(FrmInp, skins, kInputTestSkin);
  FrmTest.FormCreate();
  FrmSet.FormCreate();
  FrmTestMon.FormCreate();
  FrmInp.FormCreate();
  // The list points into this object's own members and stays valid only while the set lives.
  screens_ = OperatorScreens{.FrmSet = &FrmSet,
                             .FrmInp = &FrmInp,
                             .FrmTestMon = &FrmTestMon,
                             .FrmTest = &FrmTest,
                             .testMenu = this};
}

void OperatorScreenSet::GiveValues(const TestMenuValues& v) {
  FrmTest.CoinSetting = v.iCoinCredits;
  FrmTest.Credits = v.iCredits;
  FrmTest.Volume = v.iVolume;
  FrmTest.ShowRate();
  FrmTest.ShowVolume();
  FrmTest.TotalCredits = v.iUserCounter;
  FrmTest.UpdateMode = v.iUpdate;
  FrmTest.UpdatePeriod = v.iUpdatePer;
}

void OperatorScreenSet::ShowModal() {
  FrmTest.ShowModal();
}

TestMenuValues OperatorScreenSet::TakeValues() const {
  return TestMenuValues{.iCoinCredits = FrmTest.CoinSetting,
                        .iCredits = FrmTest.Credits,
                        .iVolume = FrmTest.Volume,
                        .iUserCounter = FrmTest.TotalCredits,
                        .iUpdate = FrmTest.UpdateMode,
                        .iUpdatePer = FrmTest.UpdatePeriod};
}

}  // namespace frontend
