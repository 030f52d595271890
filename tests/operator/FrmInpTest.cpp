// The input test and the monitor test on virtual time: which control each input lights, the lamp
// timer, the exit rule of the two start buttons, the keys, and the monitor test's one way out.

#include <gtest/gtest.h>

#include "operator/FrmInp.h"
#include "operator/FrmTestMon.h"
#include "tests/operator/OperatorRig.h"

namespace {

using namespace input;
using operator_screens::TFrmInp;
using test::LookOf;

// The objects of the panel picture that exist.
const int kObjects[] = {1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13,
                        14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// Fixture giving each case a shown input test screen. Lit and LitObjects read the look strings of
// the panel picture rather than the form's fields, so they check what is actually drawn.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    // Closed for a while, as when the test menu opens it.
    rig.Run(2000);
    Inp().Show();
  }
  TFrmInp& Inp() { return rig.Inp(); }
  void Input(std::int32_t code) { rig.Input(Inp(), code); }
  bool Lit(int n) {
    // A control counts as lit when its look begins with the pressed picture's name. rfind at
    // position 0 is a prefix test, so the rectangle that follows the name plays no part.
    return LookOf(Inp(), "BUT_" + std::to_string(n)).rfind("LXtestINPUTSDWN", 0) == 0;
  }
  // Walks kObjects in order, so the result comes out sorted and can be compared directly with a
  // one-element vector.
  std::vector<int> LitObjects() {
    std::vector<int> lit;
    for (int n : kObjects)
      if (Lit(n)) lit.push_back(n);
    return lit;
  }
  test::OperatorRig rig;
};

// Runs without the fixture so the screen is seen straight after creation, before any virtual time
// has passed.
TEST(InputTestCreation, LightsEveryControlInTurnAndDarkensTheLastAfterTheLampTime) {
  test::OperatorRig rig;
  TFrmInp& inp = rig.Inp();
  EXPECT_EQ(inp.LitObject, 24);
  for (int n : kObjects) {
    const std::string look = LookOf(inp, "BUT_" + std::to_string(n));
    EXPECT_EQ(look.rfind(n == 24 ? "LXtestINPUTSDWN" : "LXtestINPUTSUP", 0), 0u) << n << look;
  }
  EXPECT_TRUE(inp.Timer1.Enabled());
  // Once the lamp time has run out, the last control of the creation sweep goes dark and Timer1
  // stops, while Timer2 is left running.
  rig.Run(TFrmInp::kLampMs);
  EXPECT_EQ(LookOf(inp, "BUT_24"), test::Look("LXtestINPUTSUP", 110, 341, 146, 402));
  EXPECT_FALSE(inp.Timer1.Enabled());
  EXPECT_TRUE(inp.Timer2.Enabled());
}

TEST_F(InputTest, EachInputLightsItsControlForTheLampTime) {
  struct Case {
    std::int32_t code;
    int object;
  };
  const Case cases[] = {
      {kcEscape, 1},     {kcStart1, 2},     {kcP1Button1, 3},  {kcP1Button3, 4},  {kcP1Button5, 5},
      {kcP1Button2, 6},  {kcP1Button4, 8},  {kcStart2, 10},    {kcP2Button1, 11}, {kcP2Button3, 12},
      {kcP2Button5, 13}, {kcP2Button2, 14}, {kcP2Button4, 15}, {kcP1Left, 17},    {kcP1Up, 18},
      {kcP1Right, 19},   {kcP1Down, 20},    {kcP2Left, 21},    {kcP2Up, 22},      {kcP2Right, 23},
      {kcP2Down, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    // Consecutive cases press kcStart1 and then kcStart2. The start-button cases show that 600 ms
    // apart no longer counts as together, so 1000 ms keeps these two presses from closing the
    // screen.
    rig.Run(1000);  // two start inputs in a row would close the screen
    Inp().Show();
    Input(c.code);
    EXPECT_EQ(LitObjects(), std::vector<int>{c.object});
    // Both the picture and the LitObject field must name the same control.
    EXPECT_EQ(Inp().LitObject, c.object);
    rig.Run(TFrmInp::kLampMs);
    EXPECT_TRUE(LitObjects().empty());
  }
}

TEST_F(InputTest, InputsWithoutAControlLightNothing) {
  // Inputs with no control on the picture must light nothing and start no lamp timer, whichever
  // report kind carries them. kcNone is included.
  for (std::int32_t code : {kcCoin1, kcCoin2, kcTest, kcTvMode, kcTestInGame, kcNone}) {
    for (std::int32_t lParam : {kReportKey, kReportSpecial}) rig.Input(Inp(), code, lParam);
  }
  EXPECT_TRUE(LitObjects().empty());
  EXPECT_FALSE(Inp().Timer1.Enabled());
  EXPECT_TRUE(Inp().Visible());
}

TEST_F(InputTest, StartButtonsCloseOnlyWhenPressedTogether) {
  struct Case {
    const char* name;
    std::int32_t first;
    platform::Millis gap;
    std::int32_t second;
    bool closes;
  };
  // Gaps of 0, 60 and 150 ms close the screen, while 600 and 1000 ms do not. A single start
  // reported twice also closes, so the rule does not need two different buttons.
  const Case cases[] = {
      {"both starts together", kcStart1, 0, kcStart2, true},
      {"P2 then P1 within the lamp time", kcStart2, 150, kcStart1, true},
      {"one start reported twice", kcStart1, 60, kcStart1, true},
      {"two separate presses", kcStart1, 600, kcStart2, false},
      {"a second apart", kcStart2, 1000, kcStart2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.Run(2000);
    Inp().Show();
    Input(c.first);
    EXPECT_TRUE(Inp().Visible()) << "the first press only arms the rule";
    rig.Run(c.gap);
    Input(c.second);
    EXPECT_EQ(Inp().Visible(), !c.closes);
    // ExitCounter is back at 0 whether or not the screen closed, so the next case starts with the
    // rule unarmed.
    EXPECT_EQ(Inp().ExitCounter, 0);
  }
}

// The report at 150 ms relights the control without restarting the timer. That timer fires at 200
// ms while the button is still held, and the next report lights the control again, so a held
// control blinks.
TEST_F(InputTest, AHeldControlBlinksWithTheLampTimer) {
  // The panel reports a held button on every frame, here every 50 ms.
  Input(kcP1Button3);
  rig.Run(150);
  Input(kcP1Button3);
  EXPECT_TRUE(Lit(4));
  rig.Run(50);  // the lamp timer, started by the first report, fires
  EXPECT_FALSE(Lit(4));
  Input(kcP1Button3);
  EXPECT_TRUE(Lit(4));
}

// At 50 ms object 18 is still lit. The new input must leave only object 15 lit, and after one lamp
// time from the new input nothing is lit.
TEST_F(InputTest, ANewInputDarkensTheControlLitBefore) {
  Input(kcP1Up);
  rig.Run(50);
  Input(kcP2Button4);
  EXPECT_EQ(LitObjects(), std::vector<int>{15});
  rig.Run(TFrmInp::kLampMs);
  EXPECT_TRUE(LitObjects().empty());
}

TEST_F(InputTest, KeysLightPlayerOneControlsAndSClosesAtOnce) {
  // Digit keys act like a keypad: 8 up, 2 down, 4 left and 6 right on player one's stick, and 1
  // for start 1.
  const std::pair<char, int> keys[] = {{'1', 2}, {'8', 18}, {'2', 20}, {'4', 17}, {'6', 19}};
  for (const auto& [key, object] : keys) {
    SCOPED_TRACE(key);
    rig.Key(key);
    EXPECT_EQ(LitObjects(), std::vector<int>{object});
    rig.Run(TFrmInp::kLampMs);
  }
  // Keys with no mapping, '5' among them, light nothing and leave the screen open.
  for (char other : {'x', '5', 'q'}) rig.Key(other);
  EXPECT_TRUE(LitObjects().empty());
  EXPECT_TRUE(Inp().Visible());
  // Both cases of S close at once, with no second press needed. The 2000 ms run clears any armed
  // start rule before each showing.
  for (char close : {'S', 's'}) {
    rig.Run(2000);
    Inp().Show();
    rig.Key(close);
    EXPECT_FALSE(Inp().Visible()) << close;
  }
}

TEST(MonitorTest, ShowsExitLitAndOnlyPlayerOneStartClosesIt) {
  test::OperatorRig rig;
  operator_screens::TFrmTestMon& mon = rig.Mon();
  EXPECT_EQ(LookOf(mon, "BUT_EX"), test::Look("LXMONTESTDWN", 276, 385, 371, 414));
  mon.Show();
  // Every named input except kcStart1, in both report kinds, must leave the monitor open. Only
  // kcStart1 and the S key close it.
  for (const auto& named : kInputCodeNames) {
    if (named.code == kcStart1) continue;
    for (std::int32_t lParam : {kReportKey, kReportSpecial}) rig.Input(mon, named.code, lParam);
  }
  for (char key : {'1', '2', '8', '4', '6', 'x'}) rig.Key(key);
  EXPECT_TRUE(mon.Visible());
  rig.Input(mon, kcStart1);
  EXPECT_FALSE(mon.Visible());
  for (char key : {'S', 's'}) {
    mon.Show();
    rig.Key(key);
    EXPECT_FALSE(mon.Visible()) << key;
  }
}

}  // namespace
