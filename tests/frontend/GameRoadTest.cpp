// Launch, loading reports, the end of a game (also without a report), player starts and credits,
// coins during a game and the test-button exit, on virtual time with recording fakes.

#include <gtest/gtest.h>

#include "tests/frontend/MainFormRig.h"

namespace {

using namespace input;
using test::MainFormRig;

// Records, in call order, what the form asks of the game configuration, and keeps every overlay it
// shows. PrepareRecognition dereferences form, so form must point at the current rig's form before
// any launch. It marks regions 1 to 6 as matched and region 7 as unmatched, so a freshly launched
// game looks as if it is waiting while its start screen has not been seen yet.
class RecordingConfiguration final : public frontend::GameConfiguration {
 public:
  // StartUpSeconds returns this value unchanged; with the default of 5, the launch test expects a
  // 5000 ms start-up timer.
  int startUpSeconds = 5;
  std::vector<std::string> calls;
  std::vector<std::pair<int, std::string>> overlays;
  frontend::TDbgFrm* form = nullptr;
  void PrepareRecognition(const std::string& nameFile) override {
    calls.push_back("Prepare " + nameFile);
    for (int r = 1; r <= 6; ++r) form->watch.Match(r) = true;
    form->watch.Match(7) = false;
  }
  int StartUpSeconds() const override { return startUpSeconds; }
  void ShowOverlay(int slot, const std::string& text) override { overlays.push_back({slot, text}); }
  void HideOverlay() override { calls.push_back("Hide"); }
  void BtcompareClick() override { calls.push_back("Compare"); }
  void ClearStartRegionCorner() override { calls.push_back("Corner"); }
};

// Boots a fresh rig with three credits before each test; a test that needs another state calls
// Boot again, which replaces the rig and its form.
class GameRoad : public ::testing::Test {
 protected:
  void SetUp() override { Boot(3); }
  // Each call builds a new rig, so starts, mail masks and form state begin anew, while config
  // keeps the calls and overlays it has already recorded. The settings text is written before
  // Start, which is where the form is created. The 4000 ms run passes the 30-tick start guard: the
  // first tick comes at 2 s and later ticks every 50 ms, so 2000 + 30 × 50 = 3500.
  void Boot(int credits) {
    rig = std::make_unique<MainFormRig>(test::GamesInUse(45), test::MenuSkinText(), false, &config);
    config.form = rig->form.get();
    rig->WriteIni("[ZEDOD]\niCoinCredits=3\niCredits=" + std::to_string(credits) +
                  "\nDtUpdate=" + rig->TodayText() + "\n");
    rig->Start();
    rig->Run(4000);
  }
  // Start the highlighted game and let it load, with the start screen seen.
  void LaunchAndLoad() {
    rig->Input(kcStart1);
    rig->Emulator(47, 50);  // 91 %: loaded
    // Region 7 is set by hand because PrepareRecognition left it unmatched, and the prompt comes
    // only once the start screen is seen.
    rig->form->watch.Match(7) = true;
    rig->Run(800);  // the prompt appears
    rig->Run(800);  // forwarding starts
  }
  frontend::TDbgFrm& F() { return *rig->form; }
  // Declared before rig, so it is destroyed after it; the rig's form keeps a pointer to it.
  RecordingConfiguration config;
  std::unique_ptr<MainFormRig> rig;
};

// One step down highlights button 2, so the command line ends in g02. The two earlier starts come
// from start-up, which makes this launch the third.
TEST_F(GameRoad, LaunchStartsTheEmulatorForTheHighlightedGame) {
  rig->Input(kcP1Down);
  rig->Input(kcStart1);
  ASSERT_EQ(rig->starter.starts.size(), 3u);
  EXPECT_EQ(rig->starter.starts.back().commandLine,
            "  -noswitchbpp -noswitchres -notriplebuffer -sr 22050 g02");
  EXPECT_EQ(config.calls.front(), "Prepare g02");
  EXPECT_TRUE(F().watch.GameRunning.load());
  EXPECT_EQ(F().LaunchPhase, 1);
  EXPECT_EQ(F().StartLevel, 1);
  EXPECT_EQ(F().PromptState, 1);
  EXPECT_TRUE(F().TimStartUp.Enabled());
  EXPECT_EQ(F().TimStartUp.Interval(), 5000);
  EXPECT_FALSE(F().Panel1.Visible());
  EXPECT_EQ(F().settings.iCredits, 3);  // taken only on the start report
}

// Boot inside the loop gives each case a fresh form that reads the changed seconds. Values of 0
// and 1 are raised to 2000 ms, 70 is cut to 60000 ms, and 30 passes unchanged.
TEST_F(GameRoad, StartUpTimeIsHeldBetweenTwoAndSixtySeconds) {
  for (auto [seconds, ms] : {std::pair{0, 2000}, {1, 2000}, {30, 30000}, {70, 60000}}) {
    config.startUpSeconds = seconds;
    Boot(3);
    rig->Input(kcStart1);
    EXPECT_EQ(F().TimStartUp.Interval(), ms) << seconds;
  }
}

TEST_F(GameRoad, LaunchWithoutCreditsDoesNothing) {
  Boot(0);
  F().SkeCustomAction(101);  // as a click on a button would
  // The count stays at the two start-up launches, because without credits the action starts
  // nothing.
  EXPECT_EQ(rig->starter.starts.size(), 2u);
  EXPECT_FALSE(F().watch.GameRunning.load());
}

// Each report is w loaded of l. A 0/0 report leaves the gauge at its last value, 87. The 47/50
// report hides the gauge and moves the launch to phase 3.
TEST_F(GameRoad, LoadingProgressDrivesTheGauge) {
  rig->Input(kcStart1);
  struct Report {
    std::uint32_t w;
    std::int32_t l;
    int shown;
    bool visible;
    int phase;
  };
  const Report reports[] = {
      {1, 100, 1, true, 1}, {45, 50, 87, true, 1}, {0, 0, 87, true, 1}, {47, 50, 91, false, 3}};
  for (const Report& r : reports) {
    rig->Emulator(r.w, r.l);
    EXPECT_EQ(F().Pb1.Value(), r.shown) << r.w << "/" << r.l;
    EXPECT_EQ(F().Pb1.Visible(), r.visible) << r.w << "/" << r.l;
  }
  EXPECT_EQ(F().LaunchPhase, 3);
}

// Three page keys 300 ms apart pass the page guard and reach PageStart 30, which shows games
// 21..30, so button 4 is game 24. The first 54 characters of the command line are the fixed
// options, so only the game name remains after them. After the end report (1000, 1000), the menu
// comes back on the same page and button, with that game's preview path and caption.
TEST_F(GameRoad, TheEndReportBringsBackTheSamePageAndButton) {
  for (int i = 0; i < 3; ++i) {
    rig->Run(300);
    rig->Input(kcP1Right);
  }
  for (int i = 0; i < 3; ++i) rig->Input(kcP1Down);
  ASSERT_EQ(F().PageStart, 30);
  ASSERT_EQ(F().Highlight, 4);
  rig->Run(2000);
  rig->Input(kcStart1);
  EXPECT_EQ(rig->starter.starts.back().commandLine.substr(54), "g24");
  rig->Emulator(1000, 1000);
  EXPECT_FALSE(F().watch.GameRunning.load());
  EXPECT_EQ(F().LaunchPhase, 0);
  EXPECT_EQ(F().PageStart, 30);
  EXPECT_EQ(F().Highlight, 4);
  EXPECT_EQ(F().PreviewPath, "C:\\LX\\g24.AVI");
  EXPECT_EQ(rig->Caption(4), " Game 24");
}

// After the end report, a start 25 ticks later is refused, and a start 35 ticks later launches.
TEST_F(GameRoad, StartIsIgnoredForThirtyTicksAfterAGameEnded) {
  rig->Input(kcStart1);
  rig->Run(1000);  // ticks while the game runs
  rig->Emulator(1000, 1000);
  const size_t starts = rig->starter.starts.size();
  rig->Run(25 * 50);
  rig->Input(kcStart1);
  EXPECT_EQ(rig->starter.starts.size(), starts);
  rig->Run(10 * 50);
  rig->Input(kcStart1);
  EXPECT_EQ(rig->starter.starts.size(), starts + 1);
}

TEST_F(GameRoad, AButtonPastTheLastGameStartsTheLastGameOfThePage) {
  // 35 games in use: page 40 shows games 31..35 and "  -->" on buttons 6..10.
  rig = std::make_unique<MainFormRig>(test::GamesInUse(35), test::MenuSkinText(), false, &config);
  config.form = rig->form.get();
  rig->WriteIni("[ZEDOD]\niCoinCredits=3\niCredits=3\nDtUpdate=" + rig->TodayText() + "\n");
  rig->Start();
  rig->Run(4000);
  // Four page keys 300 ms apart pass the guard and reach PageStart 40.
  for (int i = 0; i < 4; ++i) {
    rig->Run(300);
    rig->Input(kcP1Right);
  }
  ASSERT_EQ(rig->Caption(8), "  -->");
  for (int i = 0; i < 7; ++i) rig->Input(kcP1Down);  // button 8
  rig->Run(2000);
  rig->Input(kcStart1);
  // Button 8 shows only the arrow, yet its start launches g35, the last real game on that page.
  EXPECT_EQ(rig->starter.starts.back().commandLine.substr(54), "g35");
}

// The form notices the vanished process by polling Running within 900 ms, with no end report.
// Afterwards a coin is booked as it would be in the menu, taking the credits from 3 to 4.
TEST_F(GameRoad, AnEmulatorThatDiesWithoutAnEndReportBringsTheMenuBack) {
  rig->Input(kcStart1);
  rig->Run(1000);
  EXPECT_TRUE(F().watch.GameRunning.load());
  rig->starter.running = false;  // the process has gone
  rig->Run(900);
  EXPECT_FALSE(F().watch.GameRunning.load());
  EXPECT_EQ(F().LaunchPhase, 0);
  rig->Input(kcCoin1, kReportSpecial);
  EXPECT_EQ(F().settings.iCredits, 4);
}

// With startSucceeds false, Start reports -1; within 900 ms the form has dropped the running flag.
TEST_F(GameRoad, AnEmulatorThatCannotStartDoesNotLeaveTheCabinetInAGame) {
  rig->starter.startSucceeds = false;
  rig->Input(kcStart1);
  rig->Run(900);
  EXPECT_FALSE(F().watch.GameRunning.load());
}

TEST_F(GameRoad, PlayerOneStartInsertsACoinAndTheReportTakesOneCredit) {
  LaunchAndLoad();
  ASSERT_EQ(F().PromptState, 2);
  ASSERT_FALSE(config.overlays.empty());
  EXPECT_EQ(config.overlays.back(),
            std::make_pair(1, std::string("Press P1 to Start\nany other to Exit\n  Credits: 3")));
  // Cleared so that only the masks sent for this one key are compared.
  rig->mailslots.keyMasks.clear();
  rig->GameKey(kcStart1);
  EXPECT_EQ(rig->mailslots.keyMasks, (std::vector<std::uint32_t>{1, 0, 2, 0}));
  // The prompt is hidden (3); the pulses' pauses may already have let TimerMessage make it 4.
  EXPECT_GE(F().PromptState, 3);
  EXPECT_EQ(config.calls.back(), "Hide");
  // The report (2000, 0) books player one's start. Credits go from 3 to 2 and are saved to
  // CALC.INI, TimBloq1 opens the 15 s window, the level becomes 2, and slot 2 shows the new count.
  rig->Emulator(2000, 0);
  EXPECT_EQ(F().settings.iCredits, 2);
  EXPECT_NE(rig->Ini().find("iCredits=2"), std::string::npos);
  EXPECT_TRUE(F().TimBloq1.Enabled());
  EXPECT_EQ(F().StartLevel, 2);
  EXPECT_EQ(config.overlays.back(), std::make_pair(2, std::string("Credits 2")));
  // A second table reads the catalogue file anew, so the check sees the count written to disk; the
  // first row is g01.
  platform::CatalogTable check(rig->catalogue);
  check.Open();
  check.First();
  EXPECT_EQ(check.NAMEFILE(), "g01");
  EXPECT_EQ(check.CREDITS(), 100);  // 99 + 1

  // A second start within 15 s: no coin, only the start value.
  rig->Run(3000);
  rig->mailslots.keyMasks.clear();
  rig->GameKey(kcStart1);
  EXPECT_EQ(rig->mailslots.keyMasks, (std::vector<std::uint32_t>{2, 0}));
  // At 3 s plus 15 s after the report, TimBloq1 has turned itself off.
  rig->Run(15000);
  EXPECT_FALSE(F().TimBloq1.Enabled());
}

TEST_F(GameRoad, StartKeysCloserThanTheGuardAreIgnored) {
  LaunchAndLoad();
  rig->GameKey(kcStart1);
  rig->mailslots.keyMasks.clear();
  rig->Run(1000);  // past TimWaitCredits, within 2.592 s
  rig->GameKey(kcStart1);
  EXPECT_TRUE(rig->mailslots.keyMasks.empty());
}

TEST_F(GameRoad, PlayerTwoStartNeedsATwoPlayerGameAndPlayerOneFirst) {
  LaunchAndLoad();  // g01 is a one-player game
  rig->mailslots.keyMasks.clear();
  // GamesInUse gives odd-numbered games one player and even-numbered games two, so g01 refuses
  // kcStart2 outright.
  rig->GameKey(kcStart2);
  EXPECT_TRUE(rig->mailslots.keyMasks.empty());
  // Reboots with three credits so that g02 can be launched from the menu.
  Boot(3);
  rig->Input(kcP1Down);  // g02: two players
  LaunchAndLoad();
  rig->GameKey(kcStart2);  // before player 1's start was reported
  EXPECT_TRUE(rig->mailslots.keyMasks.empty());
  rig->GameKey(kcStart1);
  // Player one's start is reported, taking a credit: 3 to 2.
  rig->Emulator(2000, 0);
  rig->Run(3000);
  rig->mailslots.keyMasks.clear();
  rig->GameKey(kcStart2);
  // Player two's key sends its own pair of masks, each followed by a zero mask.
  EXPECT_EQ(rig->mailslots.keyMasks, (std::vector<std::uint32_t>{0x2001, 0, 0x2000, 0}));
  rig->Emulator(2001, 0);
  // Player two's report (2001, 0) takes the second credit: 2 to 1.
  EXPECT_EQ(F().settings.iCredits, 1);
  platform::CatalogTable check(rig->catalogue);
  check.Open();
  check.First();
  check.Next();
  EXPECT_EQ(check.NAMEFILE(), "g02");
  EXPECT_EQ(check.CREDITS(), 98 + 1 + 2);  // player 1's report, player 2's coin and report
}

TEST_F(GameRoad, AStartWithoutCreditsBeepsAndPressesStartOnly) {
  LaunchAndLoad();
  // Set directly in memory; the prompt was shown with 3 credits.
  F().settings.iCredits = 0;
  const size_t beeps = rig->tone.played.size();
  rig->mailslots.keyMasks.clear();
  rig->GameKey(kcStart1);
  // One beep, and only the start mask with its zero follows; no coin mask is sent.
  EXPECT_EQ(rig->tone.played.size(), beeps + 1);
  EXPECT_EQ(rig->mailslots.keyMasks, (std::vector<std::uint32_t>{2, 0}));
}

TEST_F(GameRoad, EscapeAtThePromptLeavesTheGame) {
  LaunchAndLoad();
  rig->mailslots.keyMasks.clear();
  // The prompt is still up, so escape sends the leave mask at once, and the form stops counting
  // the game as running.
  rig->GameKey(kcEscape);
  EXPECT_EQ(rig->mailslots.keyMasks, (std::vector<std::uint32_t>{kKeyLeaveGame, 0}));
  EXPECT_FALSE(F().watch.GameRunning.load());
}

TEST_F(GameRoad, KeyGuardsStillPassAfterMidnight) {
  LaunchAndLoad();
  // The last exit key came late yesterday evening; now it is noon.
  F().LastExitTime = 0.9999;
  rig->mailslots.keyMasks.clear();
  rig->GameKey(kcEscape);
  EXPECT_EQ(rig->mailslots.keyMasks, (std::vector<std::uint32_t>{kKeyLeaveGame, 0}));
}

TEST_F(GameRoad, AnEmulatorThatDiesAfterTheLeaveRequestStillBringsTheMenuBack) {
  LaunchAndLoad();
  rig->GameKey(kcEscape);
  ASSERT_FALSE(F().watch.GameRunning.load());
  // The leave request alone keeps the launch in phase 3; only the end report or the disappearance
  // of the process returns it to 0.
  EXPECT_EQ(F().LaunchPhase, 3);
  rig->starter.running = false;  // gone without its end report
  rig->Run(900);
  EXPECT_EQ(F().LaunchPhase, 0);
  // The menu's buttons are filled again from the first page.
  EXPECT_EQ(rig->Caption(1), " Game 01");
}

TEST_F(GameRoad, EscapeIsIgnoredWhileTheGameDoesNotWait) {
  LaunchAndLoad();
  // With regions 4 to 6 unmatched, the test expects escape to send nothing and the game to keep
  // running.
  F().watch.Match(4) = F().watch.Match(5) = F().watch.Match(6) = false;
  rig->mailslots.keyMasks.clear();
  rig->GameKey(kcEscape);
  EXPECT_TRUE(rig->mailslots.keyMasks.empty());
  EXPECT_TRUE(F().watch.GameRunning.load());
}

TEST_F(GameRoad, ACoinDuringTheGameIsBookedAndShownOverTheGame) {
  LaunchAndLoad();
  rig->Input(kcCoin1, kReportSpecial);
  EXPECT_EQ(F().settings.iCredits, 4);
  EXPECT_EQ(config.overlays.back().first, 1);  // the prompt again, with the new count
  EXPECT_NE(config.overlays.back().second.find("Credits: 4"), std::string::npos);
  rig->GameKey(kcStart1);  // prompt gone
  rig->Input(kcCoin2, kReportSpecial);
  // With the prompt gone, the coin shows in slot 2 instead of showing the prompt again; 4 + 1 = 5
  // credits.
  EXPECT_EQ(config.overlays.back(), std::make_pair(2, std::string("Credit 5")));
  rig->Input(kcP1Down);  // other menu input is dropped during a game
  EXPECT_EQ(F().Highlight, 1);
}

TEST_F(GameRoad, TestButtonTwiceEndsTheGameOnceKeepsItGoing) {
  LaunchAndLoad();
  rig->Input(kcTestInGame, kReportSpecial);  // ignored while the game starts up
  EXPECT_EQ(F().PromptState, 2);
  rig->Run(5000);
  // Five seconds later the test button is accepted: the prompt state becomes 10 and region 1 is
  // cleared.
  rig->Input(kcTestInGame, kReportSpecial);
  EXPECT_EQ(F().PromptState, 10);
  EXPECT_FALSE(F().watch.Match(1).load());
  // Idle ticks are set high, yet four 800 ms periods pass without an inactivity exit.
  rig->Reader().IdleTicks = 80;
  rig->Run(5 * 800);
  EXPECT_LE(rig->Reader().IdleTicks.load(), 1);  // held at 1: no inactivity exit
  rig->mailslots.keyMasks.clear();
  // The second accepted press ends the game with the leave mask and sets the prompt state back to
  // 0.
  rig->Input(kcTestInGame, kReportSpecial);
  EXPECT_EQ(F().PromptState, 0);
  EXPECT_EQ(rig->mailslots.keyMasks, (std::vector<std::uint32_t>{kKeyLeaveGame, 0}));
}

TEST_F(GameRoad, TheCaptureRequestStartsComparing) {
  const platform::Millis t0 = rig->clock.Now();
  // A capture request posted as a game key calls BtcompareClick, and the virtual clock moves 400
  // ms while the message is handled.
  rig->loop.PostMessage(F().Handle(), WM_GAMEKEY, kGameKeyCapture, 0);
  rig->loop.ProcessPending();
  EXPECT_EQ(config.calls.back(), "Compare");
  EXPECT_EQ(rig->clock.Now() - t0, 400);
}

}  // namespace
