// Menu input on virtual time: highlight, pages and their time guard, coins, the start guards,
// routing to the operator screens, the TV-mode cycle and the refresh of banners and arrows.

#include <gtest/gtest.h>

#include "skin/Form.h"
#include "tests/frontend/MainFormRig.h"

namespace {

using namespace input;
using test::MainFormRig;

// A screen that records the input messages it receives.
class RecordingScreen final : public skin::Form {
 public:
  using skin::Form::Form;
  std::vector<std::pair<std::uint32_t, std::int32_t>> inputs;
  // Only input events are recorded; other messages are dropped without reaching skin::Form.
  void WndProc(const platform::Message& m) override {
    if (m.msg == WM_INPUTEVENT) inputs.push_back({m.wParam, m.lParam});
  }
};

class MenuInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // One coin, one credit, so the steps below read plainly.
    rig.WriteIni("[ZEDOD]\niCoinCredits=3\nDtUpdate=" + rig.TodayText() + "\n");
    rig.Start();
    rig.Run(4000);  // past the start guard of 30 ticks
  }
  // Page keys far enough apart to pass the guard.
  void Page(std::uint32_t code) {
    rig.Run(500);
    rig.Input(code);
  }
  MainFormRig rig;
};

TEST_F(MenuInput, HighlightWrapsOnItsPageAndRepeatsWithEveryReport) {
  // Up from button 1 wraps to button 10, and down from button 10 wraps back to 1.
  rig.Input(kcP1Up);
  EXPECT_EQ(rig.form->Highlight, 10);
  rig.Input(kcP1Down);
  EXPECT_EQ(rig.form->Highlight, 1);
  for (int i = 0; i < 3; ++i) rig.Input(kcP1Down);  // no time guard for these
  EXPECT_EQ(rig.form->Highlight, 4);
  EXPECT_EQ(rig.form->PageStart, 0);
  EXPECT_EQ(rig.LookOf("BUT_4").source.left, 205);  // lit half of bt1
  EXPECT_EQ(rig.LookOf("BUT_3").source.left, 0);
}

TEST_F(MenuInput, PagesCycleBothWaysAndFillTheButtons) {
  // With 45 games there are five pages, 0 to 40 in steps of 10, and both directions wrap.
  const std::vector<int> right = {10, 20, 30, 40, 0};
  for (int expect : right) {
    Page(kcP1Right);
    EXPECT_EQ(rig.form->PageStart, expect);
  }
  const std::vector<int> left = {40, 30, 20, 10, 0};
  for (int expect : left) {
    Page(kcP1Left);
    EXPECT_EQ(rig.form->PageStart, expect);
  }
  Page(kcP1Right);  // first alphabetical page
  EXPECT_EQ(rig.Caption(1), " Game 01");
  EXPECT_EQ(rig.LookOf("PAGE").source.left, 41);  // digit 1, as on the top-ten page
  EXPECT_EQ(rig.LookOf("TOPTEN").image, "LXUP");  // banners hidden
  Page(kcP1Right);
  EXPECT_EQ(rig.Caption(1), " Game 11");
  EXPECT_EQ(rig.LookOf("PAGE").source.left, 81);
  Page(kcP1Right);
  Page(kcP1Right);  // page 40: games 31..40, 45 in use so all filled
  EXPECT_EQ(rig.Caption(10), " Game 40");
  EXPECT_EQ(rig.LookOf("PAGE").source.left, 161);
  Page(kcP1Right);
  // Back at PageStart 0, the top-ten banner returns.
  EXPECT_EQ(rig.LookOf("TOPTEN").image, "TOPTENUP");
}

TEST_F(MenuInput, PageKeysCloserThanTheGuardDoNotPage) {
  rig.Input(kcP1Right);
  EXPECT_EQ(rig.form->PageStart, 10);
  rig.Run(100);  // 0.1 s: refused, and the time is taken again
  rig.Input(kcP1Right);
  EXPECT_EQ(rig.form->PageStart, 10);
  // A held key repeating every 100 ms never pages.
  for (int i = 0; i < 10; ++i) {
    rig.Run(100);
    rig.Input(kcP1Right);
  }
  EXPECT_EQ(rig.form->PageStart, 10);
  // At 300 ms after the last refused key, the presses are far enough apart, so the page moves.
  rig.Run(300);
  rig.Input(kcP1Right);
  EXPECT_EQ(rig.form->PageStart, 20);
}

TEST_F(MenuInput, ACoinIsBookedSavedAndBeeped) {
  const size_t beeps = rig.tone.played.size();
  // One coin books a credit, raises the system counter, shows two digits on the credit display and
  // beeps once; the settings are saved at once.
  rig.Input(kcCoin1, kReportSpecial);
  EXPECT_EQ(rig.form->settings.iCredits, 1);
  EXPECT_NE(rig.Ini().find("iCredits=1"), std::string::npos);
  EXPECT_NE(rig.Ini().find("iSysCounter=1"), std::string::npos);
  EXPECT_EQ(rig.form->ZsCredits.Caption(), "01");
  EXPECT_EQ(rig.tone.played.size(), beeps + 1);
  rig.Input(kcCoin2, kReportSpecial);
  EXPECT_NE(rig.Ini().find("iCredits=2"), std::string::npos);
}

TEST_F(MenuInput, ASettingsFileThatCannotBeWrittenIsReportedAndTheCabinetGoesOn) {
  std::vector<std::string> reported;
  rig.loop.OnHandlerError = [&](const std::exception& e) { reported.push_back(e.what()); };
  std::filesystem::remove(rig.ini);
  // A directory in the file's place makes every save fail.
  std::filesystem::create_directory(rig.ini);  // the file cannot be written any more
  rig.Input(kcCoin1, kReportSpecial);
  // The write failure reaches the loop's handler-error callback once, with the file's path in the
  // message.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], "Unable to write to " + rig.ini.string());
  EXPECT_EQ(rig.form->settings.iCredits, 1);  // the booking stands in memory
  rig.Input(kcCoin1, kReportSpecial);
  EXPECT_EQ(rig.form->settings.iCredits, 2);
  // Menu input is still handled after the failed saves.
  rig.Input(kcP1Down);
  EXPECT_EQ(rig.form->Highlight, 2);
}

TEST_F(MenuInput, StartRaisesTheLaunchActionOnlyWhenEveryGuardAllows) {
  // No credits: nothing starts.
  rig.Input(kcStart1);
  EXPECT_TRUE(rig.starter.starts.size() == 2u);  // only the two start-up launchers
  // kcStart2 never starts a game from the menu.
  rig.Input(kcCoin1, kReportSpecial);
  rig.Input(kcStart2);
  EXPECT_EQ(rig.starter.starts.size(), 2u);
  rig.Input(kcStart1);
  // The third start record is the launch, coming after start-up's two.
  ASSERT_EQ(rig.starter.starts.size(), 3u);
  EXPECT_EQ(rig.starter.starts[2].program, "c:\\lx\\lx.exe");
  EXPECT_EQ(rig.starter.starts[2].commandLine,
            "  -noswitchbpp -noswitchres -notriplebuffer -sr 22050 g01");
  EXPECT_EQ(rig.starter.starts[2].directory, "C:\\LX");
}

TEST(MenuStartGuard, StartIsIgnoredWithinThirtyTicksOfStartUp) {
  MainFormRig rig;
  rig.WriteIni("[ZEDOD]\niCredits=3\nDtUpdate=" + rig.TodayText() + "\n");
  rig.Start();
  // The first tick comes at 2 s, so 29 ticks have passed here; another 200 ms passes tick 30, and
  // the start goes through.
  rig.Run(2000 + 29 * 50);  // first tick after 2 s, then 50 ms ticks
  rig.Input(kcStart1);
  EXPECT_EQ(rig.starter.starts.size(), 2u);
  rig.Run(200);
  rig.Input(kcStart1);
  EXPECT_EQ(rig.starter.starts.size(), 3u);
}

TEST_F(MenuInput, WhileAGameStartsOnlyCoinsCount) {
  rig.Input(kcCoin1, kReportSpecial);
  rig.Input(kcCoin1, kReportSpecial);
  // Stands for a launch under way: moves, pages and starts are dropped, while the coin is still
  // booked, 2 + 1 = 3.
  rig.form->TimStartUp.SetEnabled(true);
  rig.Input(kcP1Down);
  Page(kcP1Right);
  rig.Input(kcStart1);
  EXPECT_EQ(rig.form->Highlight, 1);
  EXPECT_EQ(rig.form->PageStart, 0);
  EXPECT_EQ(rig.starter.starts.size(), 2u);
  rig.Input(kcCoin1, kReportSpecial);
  EXPECT_EQ(rig.form->settings.iCredits, 3);
}

TEST_F(MenuInput, InputGoesToTheFirstVisibleOperatorScreen) {
  RecordingScreen set(rig.desktop, rig.loop), inp(rig.desktop, rig.loop),
      mon(rig.desktop, rig.loop), menu(rig.desktop, rig.loop);
  // Screens are checked in this order: set, inp, mon, menu.
  frontend::OperatorScreens screens{&set, &inp, &mon, &menu, nullptr};
  rig.form->SetOperatorScreens(&screens);
  struct Step {
    std::vector<skin::Form*> visible;
    std::uint32_t code;
    std::int32_t lParam;
    RecordingScreen* receiver;  // null: the menu handles it
  };
  // Each step shows some screens and expects the first visible one in that order to receive the
  // input, except where a screen passes it by. The test key also goes past inp to the menu screen,
  // and with no screen visible the main menu moves the highlight itself.
  const Step steps[] = {
      {{&set, &inp, &mon, &menu}, kcCoin1, kReportSpecial, &set},
      {{&inp, &mon, &menu}, kcP1Down, kReportKey, &inp},
      {{&inp, &mon, &menu}, kcCoin1, kReportSpecial, &mon},  // coins pass the input test by
      {{&inp, &menu}, kcTest, kReportSpecial, &menu},
      {{&mon}, kcStart1, kReportKey, &mon},
      {{}, kcP1Down, kReportKey, nullptr},
  };
  for (const Step& s : steps) {
    for (RecordingScreen* f : {&set, &inp, &mon, &menu}) {
      f->Hide();
      f->inputs.clear();
    }
    for (skin::Form* f : s.visible) f->Show();
    const int credits = rig.form->settings.iCredits;
    const int highlight = rig.form->Highlight;
    rig.Input(s.code, s.lParam);
    for (RecordingScreen* f : {&set, &inp, &mon, &menu}) {
      if (f == s.receiver) {
        ASSERT_EQ(f->inputs.size(), 1u);
        EXPECT_EQ(f->inputs[0], std::make_pair(s.code, s.lParam));
      } else {
        EXPECT_TRUE(f->inputs.empty());
      }
    }
    if (s.receiver) {
      EXPECT_EQ(rig.form->settings.iCredits, credits);  // never booked by the menu
      EXPECT_EQ(rig.form->Highlight, highlight);
    } else {
      EXPECT_EQ(rig.form->Highlight, highlight + 1);
    }
  }
  // The screens are locals of this test, so the form is detached from them before they go out of
  // scope.
  rig.form->SetOperatorScreens(nullptr);
}

TEST_F(MenuInput, TvModeCyclesWithItsBeepsAndIsSavedWithoutATvWindow) {
  struct Step {
    int iKhz15, beeps, after;
  };
  // The first press gives iKhz15 = 1, and the mode cycles 1, 2, 0. The clock moves 200 ms between
  // beeps, so three beeps take 400 ms. The return to 0 gives one beep and then 200 ms more.
  for (const Step s : {Step{1, 2, 0}, Step{2, 3, 0}, Step{0, 1, 200}}) {
    const size_t before = rig.tone.played.size();
    const platform::Millis t0 = rig.clock.Now();
    rig.Input(kcTvMode, kReportSpecial);
    EXPECT_EQ(rig.form->settings.iKhz15, s.iKhz15);
    EXPECT_EQ(rig.tone.played.size() - before, static_cast<size_t>(s.beeps));
    EXPECT_EQ(rig.clock.Now() - t0, (s.beeps - 1) * 200 + s.after);
    // Saved each time, even though this rig has no TV window.
    EXPECT_NE(rig.Ini().find("iKhz15=" + std::to_string(s.iKhz15)), std::string::npos);
  }
}

TEST(TvModeCycle, CallsTheTvWindowInOrder) {
  MainFormRig rig(test::GamesInUse(12), test::MenuSkinText(), true);
  rig.Start();
  // Cleared so that calls made during start-up are not counted.
  rig.tv.calls.clear();
  for (int i = 0; i < 3; ++i) rig.Input(kcTvMode, kReportSpecial);
  EXPECT_EQ(rig.tv.calls,
            (std::vector<std::string>{"NoInterlace", "PAL", "NTSC", "NoInterlace", "VGA"}));
}

TEST_F(MenuInput, TheBannerBlinksInsertCoinOrPressStartAndArrowsSpringBack) {
  skin::SkinObject* msg = rig.form->Skin().Find("MSG");
  // Identifies each look by its image name and source top.
  auto banner = [&] {
    const skin::Look& l = msg->CurrentLook();
    return l.image + ":" + std::to_string(l.source.top);
  };
  std::set<std::string> seen;
  // Four refreshes show both banner states; with no credits the banner alternates between a
  // press-start look and an insert-coin look.
  for (int i = 0; i < 4; ++i) {
    rig.form->TimRefreshTimer();
    seen.insert(banner());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Bt_Start:50", "CoinDwn:2"}));
  rig.Input(kcCoin1, kReportSpecial);
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    rig.form->TimRefreshTimer();
    seen.insert(banner());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Bt_Start:100", "Bt_Start:150"}));

  Page(kcP1Right);
  // Right after paging, the arrow shows its pressed image; the next refresh puts back the normal
  // image and clears ArrowPending.
  EXPECT_EQ(rig.LookOf("BT_RIGHT").image, "DnBtLeftRight");
  rig.form->TimRefreshTimer();
  EXPECT_EQ(rig.LookOf("BT_RIGHT").image, "LXUP");
  EXPECT_EQ(rig.form->ArrowPending, 0);
}

}  // namespace
