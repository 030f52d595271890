// The operator screens behind the real main form, as the cabinet runs them: the test button
// opens the menu, panel reports reach the screen in front through the main form's routing, and
// what the operator chose lands in CALC.INI (when the menu closes) and PARAMS2.DAT (at once).
//
// Reports are fed one at a time by a timer, so each is routed only after the previous one has
// been handled, as with a person at the panel; the nested modal loops run the feed too.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "frontend/OperatorScreenSet.h"
#include "tests/frontend/MainFormRig.h"
#include "tests/operator/OperatorRig.h"

namespace {

using namespace input;
using operator_screens::TFrmSet;
using operator_screens::TFrmTest;

struct Step {
  std::uint32_t code = 0;
  std::int32_t lParam = kReportKey;
  std::function<void()> check;  // instead of a report: looks at the state at this point
};

Step Report(std::uint32_t code, std::int32_t lParam = kReportKey) {
  return Step{code, lParam, nullptr};
}
Step Check(std::function<void()> check) {
  return Step{0, 0, std::move(check)};
}
// The test button as the reader reports it: a special report, then a key report.
std::vector<Step> TestButton() {
  return {Report(kcTest, kReportSpecial), Report(kcTest, kReportKey)};
}
std::vector<Step> Times(int n, Step s) {
  return std::vector<Step>(n, s);
}

class OperatorFlow : public ::testing::Test {
 protected:
  OperatorFlow() : rig(test::SampleGames()) {}

  void Start(const std::string& ini) {
    rig.WriteIni("[ZEDOD]\n" + ini + "DtUpdate=" + rig.TodayText() + "\n");
    rig.Start();
    screens = std::make_unique<frontend::OperatorScreenSet>(rig.desktop, rig.loop, rig.tone,
                                                            test::SourceSkin, rig.catalogue);
    screens->FrmSet.OnError = [this](const std::string& text) { errors.push_back(text); };
    rig.form->SetOperatorScreens(&screens->Screens());
    rig.Run(4000);
  }

  // Feeds the steps 20 ms apart and runs until all are done and every screen is closed.
  void Feed(std::vector<std::vector<Step>> parts) {
    std::vector<Step> steps;
    for (auto& p : parts) steps.insert(steps.end(), p.begin(), p.end());
    std::size_t next = 0;
    platform::Timer feed(rig.loop, 20, true);
    feed.OnTimer = [&] {
      if (next >= steps.size()) return feed.SetEnabled(false);
      const Step& s = steps[next++];
      if (s.check)
        s.check();
      else
        rig.loop.PostMessage(rig.form->Handle(), WM_INPUTEVENT, s.code, s.lParam);
    };
    // A script that leaves a screen open would otherwise run its modal loop for ever.
    platform::Timer watchdog(rig.loop, 20 * static_cast<platform::Millis>(steps.size()) + 60000,
                             true);
    watchdog.OnTimer = [&] { rig.loop.PostQuit(1); };
    while (next < steps.size() && !rig.loop.QuitPosted()) rig.Run(100);
    rig.Run(200);
    ASSERT_FALSE(rig.loop.QuitPosted()) << "a screen was left open after step " << next;
    EXPECT_FALSE(screens->FrmTest.Visible());
    EXPECT_FALSE(rig.form->TestMenuOpen);
  }

  std::map<std::string, std::string> Ini() {
    std::map<std::string, std::string> keys;
    std::istringstream in(rig.Ini());
    std::string line;
    while (std::getline(in, line)) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
  }

  test::MainFormRig rig;
  std::unique_ptr<frontend::OperatorScreenSet> screens;
  std::vector<std::string> errors;
};

TEST_F(OperatorFlow, RateAndVolumeAreStoredWhenTheMenuCloses) {
  Start("iCoinCredits=1\niVolume=5\niCredits=3\niUserCounter=40\niSysCounter=70\n");
  rig.tone.played.clear();
  Feed({TestButton(),
        {Report(kcP1Right), Report(kcP1Down), Report(kcP1Right), Report(kcP1Right), Check([&] {
           EXPECT_TRUE(rig.form->TestMenuOpen);
           EXPECT_EQ(Ini()["iCoinCredits"], "1");  // nothing is saved while the menu is open
           EXPECT_EQ(Ini()["iVolume"], "5");
         }),
         Report(kcCoin1, kReportSpecial), Report(kcCoin2, kReportSpecial), Report(kcP1Up),
         Report(kcP1Up), Report(kcStart1)}});
  auto ini = Ini();
  EXPECT_EQ(ini["iCoinCredits"], "2");
  EXPECT_EQ(ini["iVolume"], "7");
  EXPECT_EQ(ini["iCredits"], "3");  // the coins reached the menu and were not counted
  EXPECT_EQ(ini["iSysCounter"], "70");
  EXPECT_EQ(ini["iUserCounter"], "40");
  // Two test tones (volume 6 and 7), then the volume set-up of the main form.
  ASSERT_GE(rig.tone.played.size(), 2u);
  EXPECT_EQ(rig.tone.played[0], (platform::Tone{3000, platform::Waveform::Triangle, 500, 12, 12}));
  EXPECT_EQ(rig.tone.played[1], (platform::Tone{3000, platform::Waveform::Triangle, 500, 14, 14}));
  EXPECT_EQ(rig.form->settings.iVolume, 7);
}

TEST_F(OperatorFlow, FactoryDefaultsThenExitStoreTheDefaultsAndKeepTheCredits) {
  Start("iCoinCredits=5\niVolume=12\niUpdate=2\niUpdatePer=3\niCredits=4\niUserCounter=9\n");
  Feed({TestButton(),
        Times(6, Report(kcP1Down)),
        {Report(kcStart1)},
        {Report(kcP1Down)},
        {Report(kcStart1)}});
  auto ini = Ini();
  EXPECT_EQ(ini["iVolume"], "5");
  EXPECT_EQ(ini["iCoinCredits"], "3");
  EXPECT_EQ(ini["iUpdate"], "1");
  EXPECT_EQ(ini["iUpdatePer"], "1");
  EXPECT_EQ(ini["iCredits"], "4");
  EXPECT_EQ(ini["iUserCounter"], "9");
}

TEST_F(OperatorFlow, ClearCreditsThenExitStoresNoCredits) {
  Start("iCredits=9\n");
  Feed({TestButton(),
        Times(5, Report(kcP1Down)),
        {Report(kcStart1)},
        Times(2, Report(kcP1Down)),
        {Report(kcStart1)}});
  EXPECT_EQ(Ini()["iCredits"], "0");
  rig.Run(400);  // the menu's next refresh
  EXPECT_EQ(rig.form->ZsCredits.Caption(), "00");
}

TEST_F(OperatorFlow, SettingsScreenChangesReachBothFiles) {
  Start("iUpdate=1\niUpdatePer=1\niUserCounter=77\niSysCounter=80\niCredits=2\n");
  const auto before = test::AllRows(rig.catalogue);
  Feed({TestButton(),
        Times(2, Report(kcP1Down)),
        {Report(kcStart1)},  // SETTINGS AND COUNTERS
        {Check([&] { EXPECT_TRUE(screens->FrmSet.Visible()); }), Report(kcP1Right),
         Report(kcP1Down), Report(kcP1Right), Report(kcP1Down)},
        // MANUAL SELECTION: Galaxy Raid out, Neon Racer in.
        {Report(kcP2Down), Report(kcP2Right), Report(kcP2Down), Report(kcP2Down), Report(kcStart2),
         Report(kcCoin1, kReportSpecial)},
        {Check([&] {
          EXPECT_EQ(screens->FrmSet.Table1.NAMEFILE(), "mm03");
          EXPECT_EQ(Ini()["iUpdate"], "1");
        })},
        {Report(kcP1Down)},
        Times(6, Report(kcStart1)),            // RESET
        {Report(kcP1Down), Report(kcStart1)},  // EXIT of the settings screen
        {Check([&] {
          EXPECT_FALSE(screens->FrmSet.Visible());
          EXPECT_TRUE(screens->FrmTest.Visible());
        })},
        Times(3, Report(kcP1Up)),
        {Report(kcStart1)}});
  auto ini = Ini();
  EXPECT_EQ(ini["iUpdate"], "2");
  EXPECT_EQ(ini["iUpdatePer"], "2");
  EXPECT_EQ(ini["iUserCounter"], "0");
  EXPECT_EQ(ini["iSysCounter"], "80");
  EXPECT_EQ(ini["iCredits"], "2");
  for (const auto& row : test::AllRows(rig.catalogue)) {
    EXPECT_EQ(row.CREDITS, 0) << row.NAMEFILE;
    const char* group = row.NAMEFILE == "zz01" ? "GR2" : row.NAMEFILE == "bb04" ? "GR1" : nullptr;
    if (group) {
      EXPECT_EQ(row.GROUP, group) << row.NAMEFILE;
    }
  }
  EXPECT_EQ(test::AllRows(rig.catalogue).size(), before.size());
  EXPECT_TRUE(errors.empty());
}

TEST_F(OperatorFlow, TestScreensTakeTheirInputAndHandTheMenuBack) {
  Start("iCredits=5\niSysCounter=11\n");
  TFrmTest& menu = screens->FrmTest;
  Feed({TestButton(),
        Times(3, Report(kcP1Down)),
        {Report(kcStart1)},  // INPUTS TEST
        {Report(kcP1Down), Report(kcCoin1, kReportSpecial), Report(kcTest, kReportSpecial),
         Check([&] {
           EXPECT_TRUE(screens->FrmInp.Visible());
           EXPECT_EQ(menu.SelectedItem, TFrmTest::kItemInputsTest);
           EXPECT_EQ(screens->FrmInp.LitObject, 20);
         }),
         Report(kcStart1), Report(kcStart2)},
        {Check([&] { EXPECT_FALSE(screens->FrmInp.Visible()); }), Report(kcP1Down),
         Report(kcStart1)},  // MONITOR TEST
        {Report(kcP1Down), Report(kcCoin2, kReportSpecial), Report(kcStart2), Check([&] {
           EXPECT_TRUE(screens->FrmTestMon.Visible());
           EXPECT_EQ(menu.SelectedItem, TFrmTest::kItemMonitorTest);
         }),
         Report(kcStart1)},
        {Check([&] { EXPECT_FALSE(screens->FrmTestMon.Visible()); })},
        Times(3, Report(kcP1Down)),
        {Report(kcStart1)}});
  EXPECT_EQ(Ini()["iCredits"], "5");
  EXPECT_EQ(Ini()["iSysCounter"], "11");
}

}  // namespace
