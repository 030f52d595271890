// The test menu on its own: highlight, coin setting and volume with their wrap-around and
// displays, the test tone, clear credits, factory defaults, and the screens it opens.

#include <gtest/gtest.h>

#include "operator/FrmInp.h"
#include "operator/FrmSet.h"
#include "operator/FrmTest.h"
#include "operator/FrmTestMon.h"
#include "tests/operator/OperatorRig.h"

namespace {

using namespace input;
using operator_screens::TFrmTest;
using test::Look;
using test::LookOf;

// The rate label of each coin setting and the digit cells of the value strip.
std::string RateLook(int setting) {
  // Indexed by setting - 1, so the setting must be 1 to 5. Every rate sits on the strip's rows 50
  // to 85.
  const int x[5][2] = {{30, 100}, {148, 225}, {270, 360}, {392, 482}, {520, 600}};
  return Look("LXtestBMPS", x[setting - 1][0], 50, x[setting - 1][1], 85);
}
// d must be a single digit from 0 to 9. The digit cells sit on rows 85 to 120.
std::string DigitLook(int d) {
  const int x[10][2] = {{40, 80},   {80, 110},  {115, 145}, {156, 190}, {198, 238},
                        {248, 290}, {294, 332}, {343, 382}, {396, 430}, {450, 488}};
  return Look("LXtestBMPS", x[d][0], 85, x[d][1], 120);
}

// Item rectangles of the background.
const int kItemRect[9][4] = {{0, 0, 0, 0},        {20, 40, 520, 70},   {20, 95, 330, 125},
                             {20, 155, 490, 185}, {20, 211, 260, 240}, {20, 265, 290, 290},
                             {20, 315, 310, 340}, {20, 370, 380, 395}, {20, 425, 110, 450}};
std::string ItemLook(int item, bool lit) {
  const int* r = kItemRect[item];
  return Look(lit ? "LXtestDWN" : "LXtestUP", r[0], r[1], r[2], r[3]);
}

class TestMenu : public ::testing::Test {
 protected:
  void SetUp() override { Menu().Show(); }
  TFrmTest& Menu() { return rig.Menu(); }
  void Input(std::int32_t code) { rig.Input(Menu(), code); }
  // Moves downward only and relies on the wrap from item 8 to 1.
  void GoTo(int item) {
    while (Menu().SelectedItem != item) Input(kcP1Down);
  }
  test::OperatorRig rig;
};

TEST_F(TestMenu, CreationLightsTheFirstItemAndShowsVolumeFive) {
  EXPECT_EQ(Menu().SelectedItem, 1);
  EXPECT_EQ(Menu().CoinSetting, 1);
  EXPECT_EQ(Menu().Volume, 5);
  EXPECT_EQ(LookOf(Menu(), "BUT_1"), ItemLook(1, true));
  EXPECT_EQ(LookOf(Menu(), "BUT_2"), ItemLook(2, false));
  EXPECT_EQ(LookOf(Menu(), "VOL2"), DigitLook(0));
  EXPECT_EQ(LookOf(Menu(), "VOL"), DigitLook(5));
}

TEST_F(TestMenu, HighlightMovesAndWrapsAtBothEnds) {
  struct Case {
    int from;
    std::int32_t code;
    char key;
    int to;
  };
  // Moving up from 1 wraps to 8, and moving down from 8 wraps to 1. The other two cases check
  // plain steps in the middle.
  const Case cases[] = {
      {1, kcP1Up, '8', 8}, {8, kcP1Down, '2', 1}, {4, kcP1Up, '8', 3}, {4, kcP1Down, '2', 5}};
  for (const Case& c : cases) {
    for (bool keyboard : {false, true}) {
      SCOPED_TRACE(testing::Message() << "from " << c.from << " code " << c.code
                                      << (keyboard ? " by key" : " by panel"));
      GoTo(c.from);
      if (keyboard)
        rig.Key(c.key);
      else
        Input(c.code);
      EXPECT_EQ(Menu().SelectedItem, c.to);
      // After a move, PreviousItem already equals the new item.
      EXPECT_EQ(Menu().PreviousItem, c.to);
      EXPECT_EQ(LookOf(Menu(), "BUT_" + std::to_string(c.from)), ItemLook(c.from, false));
      EXPECT_EQ(LookOf(Menu(), "BUT_" + std::to_string(c.to)), ItemLook(c.to, true));
    }
  }
}

TEST_F(TestMenu, CoinSettingWrapsAndShowsItsRate) {
  struct Case {
    int from;
    std::int32_t code;
    int to;
  };
  // The fixture leaves item 1 highlighted, so no GoTo is needed. Settings wrap between 5 and 1.
  const Case cases[] = {
      {5, kcP1Right, 1}, {1, kcP1Left, 5}, {2, kcP1Right, 3}, {4, kcP1Left, 3}, {3, kcP1Right, 4}};
  for (const Case& c : cases) {
    for (bool keyboard : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (keyboard ? " by key" : ""));
      Menu().CoinSetting = c.from;
      if (keyboard)
        rig.Key(c.code == kcP1Left ? '4' : '6');
      else
        Input(c.code);
      EXPECT_EQ(Menu().CoinSetting, c.to);
      EXPECT_EQ(LookOf(Menu(), "LB_1"), RateLook(c.to));
    }
  }
  // Changing the coin setting plays no tone.
  EXPECT_TRUE(rig.tone.played.empty());
}

TEST_F(TestMenu, VolumeWrapsShowsTwoDigitsAndPlaysTheTestTone) {
  struct Case {
    int from;
    std::int32_t code;
    int to;
    int level;
  };
  // Level = volume x (volume / 4 + 1), limited to 100.
  const Case cases[] = {{20, kcP1Right, 0, 0},   {0, kcP1Left, 20, 100}, {4, kcP1Right, 5, 10},
                        {9, kcP1Right, 10, 30},  {16, kcP1Left, 15, 60}, {15, kcP1Right, 16, 80},
                        {17, kcP1Right, 18, 90}, {1, kcP1Left, 0, 0}};
  GoTo(TFrmTest::kItemVolume);
  for (const Case& c : cases) {
    for (bool keyboard : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (keyboard ? " by key" : ""));
      rig.tone.played.clear();
      Menu().Volume = c.from;
      if (keyboard)
        rig.Key(c.code == kcP1Left ? '4' : '6');
      else
        Input(c.code);
      EXPECT_EQ(Menu().Volume, c.to);
      // Two digit cells, tens then units, so 18 shows digit 1 in VOL2 and digit 8 in VOL.
      EXPECT_EQ(LookOf(Menu(), "VOL2"), DigitLook(c.to / 10));
      EXPECT_EQ(LookOf(Menu(), "VOL"), DigitLook(c.to % 10));
      ASSERT_EQ(rig.tone.played.size(), 1u);
      // Exactly one tone per change: 3000 with a triangle wave and 500, with both level fields set
      // to the computed level.
      EXPECT_EQ(rig.tone.played[0],
                (platform::Tone{3000, platform::Waveform::Triangle, 500, c.level, c.level}));
    }
  }
}

TEST_F(TestMenu, LeftAndRightDoNothingOnTheOtherItems) {
  Menu().CoinSetting = 2;
  // Covers every item from Settings through Exit, and none of them may change either value or play
  // a tone.
  for (int item = TFrmTest::kItemSettings; item <= TFrmTest::kItemExit; ++item) {
    GoTo(item);
    Input(kcP1Left);
    Input(kcP1Right);
  }
  EXPECT_EQ(Menu().CoinSetting, 2);
  EXPECT_EQ(Menu().Volume, 5);
  EXPECT_TRUE(rig.tone.played.empty());
}

TEST_F(TestMenu, InputsOtherThanTheMenuControlsAreIgnored) {
  Menu().Credits = 4;
  Menu().ShowCredits();
  GoTo(TFrmTest::kItemClearCredits);
  for (std::int32_t code : {kcCoin1, kcCoin2, kcTest, kcTvMode, kcStart2, kcEscape, kcP2Up,
                            kcP2Down, kcP2Left, kcP2Right, kcP1Button1, kcTestInGame}) {
    // Both report kinds of each input must leave the credits, the highlight and the menu
    // unchanged.
    rig.Input(Menu(), code, kReportSpecial);
    rig.Input(Menu(), code, kReportKey);
  }
  EXPECT_EQ(Menu().Credits, 4);
  EXPECT_EQ(Menu().ZsCredits.Caption(), "00000004");
  EXPECT_EQ(Menu().SelectedItem, TFrmTest::kItemClearCredits);
  EXPECT_TRUE(Menu().Visible());
}

TEST_F(TestMenu, ClearCreditsZeroesTheCreditsAndTheirDisplay) {
  Menu().Credits = 17;
  Menu().TotalCredits = 250;
  Menu().Hide();
  // Showing the menu redisplays the credits, so 17 appears as "00000017".
  Menu().Show();  // each showing displays the credits
  EXPECT_EQ(Menu().ZsCredits.Caption(), "00000017");
  GoTo(TFrmTest::kItemClearCredits);
  Input(kcStart1);
  EXPECT_EQ(Menu().Credits, 0);
  // Clearing touches Credits only; TotalCredits keeps 250.
  EXPECT_EQ(Menu().TotalCredits, 250);
  EXPECT_EQ(Menu().ZsCredits.Caption(), "00000000");
}

TEST_F(TestMenu, FactoryDefaultsRestoreTheSettingsButNotTheCredits) {
  Menu().CoinSetting = 5;
  Menu().Volume = 17;
  Menu().UpdateMode = 2;
  Menu().UpdatePeriod = 4;
  Menu().Credits = 6;
  Menu().TotalCredits = 99;
  GoTo(TFrmTest::kItemFactoryDefaults);
  Input(kcStart1);
  // The defaults are coin setting 3, volume 5, update mode 1 and period 1. Both displays follow,
  // and no tone plays.
  EXPECT_EQ(Menu().CoinSetting, 3);
  EXPECT_EQ(Menu().Volume, 5);
  EXPECT_EQ(Menu().UpdateMode, 1);
  EXPECT_EQ(Menu().UpdatePeriod, 1);
  EXPECT_EQ(Menu().Credits, 6);
  EXPECT_EQ(Menu().TotalCredits, 99);
  EXPECT_EQ(LookOf(Menu(), "LB_1"), RateLook(3));
  EXPECT_EQ(LookOf(Menu(), "VOL2"), DigitLook(0));
  EXPECT_EQ(LookOf(Menu(), "VOL"), DigitLook(5));
  // The highlight stays on the defaults item, 7.
  EXPECT_EQ(LookOf(Menu(), "BUT_7"), ItemLook(7, true));
  EXPECT_TRUE(rig.tone.played.empty());
}

TEST_F(TestMenu, TestScreensOpenOnTopAndTheMenuStaysUnderneath) {
  struct Case {
    int item;
    skin::Form* screen;
  };
  const Case cases[] = {{TFrmTest::kItemInputsTest, &rig.Inp()},
                        {TFrmTest::kItemMonitorTest, &rig.Mon()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    GoTo(c.item);
    Input(kcStart1);
    EXPECT_TRUE(c.screen->Visible());
    // The opened screen becomes the top visible form and the active one. Closing it hands activity
    // back to the menu.
    EXPECT_EQ(rig.desktop.TopVisible(), c.screen);
    EXPECT_EQ(rig.desktop.ActiveForm(), c.screen);
    EXPECT_TRUE(Menu().Visible());
    c.screen->Close();
    EXPECT_EQ(rig.desktop.ActiveForm(), &Menu());
  }
}

TEST_F(TestMenu, SettingsScreenGetsCopiesAndGivesThemBackWhenItCloses) {
  Menu().UpdateMode = 1;
  Menu().UpdatePeriod = 2;
  Menu().TotalCredits = 321;
  GoTo(TFrmTest::kItemSettings);
  // The settings screen runs its own modal loop: its inputs wait in the queue behind the
  // confirm that opens it.
  operator_screens::TFrmSet& set = rig.Set();
  // Queued inputs are handled by the settings screen's modal loop in order: mode 1 to 2, period 2
  // to 1, then two moves up, from 2 to 1 and wrapping to 5.
  rig.Queue(Menu(), kcStart1);
  rig.Queue(set, kcP1Right);  // item 1: AUTO -> MANUAL
  rig.Queue(set, kcP1Down);
  rig.Queue(set, kcP1Left);  // item 2: 45 -> 30 days
  rig.Queue(set, kcP1Up);
  rig.Queue(set, kcP1Up);  // wraps to EXIT
  // Once the modal loop has nothing left to do, look at the open screen and confirm EXIT.
  bool looked = false;
  // The timer fires only after the modal loop has worked through the queued inputs. It disables
  // itself so it looks just once.
  platform::Timer probe(rig.loop, 1, true);
  probe.OnTimer = [&] {
    probe.SetEnabled(false);
    looked = true;
    EXPECT_TRUE(set.Modal());
    EXPECT_EQ(rig.desktop.TopVisible(), &set);
    EXPECT_EQ(set.ZsCredits.Caption(), "00000321");
    EXPECT_EQ(set.SelectedItem, operator_screens::TFrmSet::kItemExit);
    EXPECT_EQ(Menu().UpdateMode, 1);  // the copies come back only when the screen closes
    rig.Queue(set, kcStart1);
  };
  // Returns only after the confirm queued by the probe has closed the settings screen.
  rig.loop.ProcessPending();
  EXPECT_TRUE(looked);
  EXPECT_FALSE(set.Visible());
  // The copies come back changed, and the total returns unchanged.
  EXPECT_EQ(Menu().UpdateMode, 2);
  EXPECT_EQ(Menu().UpdatePeriod, 1);
  EXPECT_EQ(Menu().TotalCredits, 321);
  // The labels still show manual mode and period 1.
  EXPECT_EQ(LookOf(set, "LB_UP"), Look("LXtestBMPS", 176, 160, 330, 190));
  EXPECT_EQ(LookOf(set, "LB_PER"), Look("LXtestBMPS", 20, 230, 190, 255));
  EXPECT_EQ(rig.desktop.ActiveForm(), &Menu());
}

TEST_F(TestMenu, ExitClosesTheMenu) {
  GoTo(TFrmTest::kItemExit);
  rig.Key('s');
  EXPECT_FALSE(Menu().Visible());
}

TEST(OperatorScreens, EachPutsItselfOnTopOfTheWholeScreenWhenActivated) {
  test::OperatorRig rig;
  skin::Form* screens[] = {&rig.Menu(), &rig.Set(), &rig.Inp(), &rig.Mon()};
  for (skin::Form* screen : screens) {
    // Stay-on-top is cleared and the bounds are moved first, so that Show itself must restore
    // stay-on-top and the full 640 by 480 screen.
    screen->SetStayOnTop(false);
    screen->SetBounds(100, 50, 200, 100);
    screen->Show();
    EXPECT_TRUE(screen->StayOnTop());
    EXPECT_EQ(screen->Bounds(), (skin::Rect{0, 0, 640, 480}));
    screen->Hide();
  }
}

}  // namespace
