// The main tick on virtual time: the preview video (selection, opening, placement, looping,
// missing files), the idle auto-advance and the inactivity exits of a running game.

#include <gtest/gtest.h>

#include "tests/frontend/MainFormRig.h"

namespace {

using namespace input;
using test::MainFormRig;

// Resolves through the roots set by a rig, so it has to be called after that rig is built.
std::string PreviewFile(const char* nameFile) {
  return platform::ResolvePath(std::string("C:\\LX\\") + nameFile + ".AVI").string();
}

TEST(Preview, OpensEightTicksAfterTheHighlightAndIsPlacedInThePanel) {
  struct Case {
    int width, height;
    platform::DisplayRect placed;
  };
  // Each case gives a video size and the display rectangle in which the form is expected to place
  // it.
  const Case cases[] = {{400, 300, {2, 15, 332, 271}},
                        {320, 240, {7, 23, 327, 263}},
                        {200, 260, {67, 15, 267, 271}},
                        {330, 258, {2, 14, 332, 272}}};
  for (const Case& c : cases) {
    MainFormRig rig;
    rig.player.AddVideo(PreviewFile("g01"), {100, {c.width, c.height}});
    rig.Start();
    EXPECT_EQ(rig.form->PreviewPath, "C:\\LX\\g01.AVI");
    // Ticks start at 2 s and then come every 50 ms, so after 2300 ms seven ticks have passed and
    // nothing is open. The next 60 ms reaches the 8th tick, when the file opens.
    rig.Run(2000 + 6 * 50);  // countdown 10 -> 3 over the first ticks
    EXPECT_EQ(rig.player.OpenCount(), 0);
    rig.Run(60);
    ASSERT_EQ(rig.player.OpenCount(), 1);
    EXPECT_EQ(rig.player.GetDisplayRect(), c.placed) << c.width << "x" << c.height;
  }
}

TEST(Preview, StepsFiveFramesATickAndLoopsSixFramesBeforeTheEnd) {
  MainFormRig rig;
  rig.player.AddVideo(PreviewFile("g01"), {23, {320, 240}});
  rig.Start();
  rig.Run(2000 + 8 * 50 + 10);  // opened on the 8th tick
  ASSERT_EQ(rig.player.OpenCount(), 1);
  const std::int64_t stepped = rig.player.SteppedFrames();
  rig.Run(4 * 50);
  // Four ticks of five frames each step 20 frames.
  EXPECT_EQ(rig.player.SteppedFrames() - stepped, 20);
  EXPECT_GE(rig.player.RewindCount(), 1);  // 15 + 6 > 23 -> back to the start
  EXPECT_LE(rig.player.PositionFrames() + 6, 23 + 5);
}

TEST(Preview, AVideoShorterThanSixFramesIsRewoundEveryTick) {
  MainFormRig rig;
  rig.player.AddVideo(PreviewFile("g01"), {4, {320, 240}});
  rig.Start();
  rig.Run(2000 + 8 * 50 + 10);
  const int rewinds = rig.player.RewindCount();
  rig.Run(5 * 50);
  // Four frames is fewer than the six-frame margin, so each of the five ticks rewinds.
  EXPECT_EQ(rig.player.RewindCount() - rewinds, 5);
}

TEST(Preview, AMissingFileLeavesThePanelBlackAndTheMenuWorking) {
  MainFormRig rig;  // no video registered at all
  rig.Start();
  rig.Run(3000);
  EXPECT_FALSE(rig.player.IsOpen());
  EXPECT_FALSE(rig.form->Panel1.HasFrame());
  EXPECT_TRUE(rig.form->Panel1.Visible());
  rig.player.AddVideo(PreviewFile("g02"), {50, {320, 240}});
  // Moving to button 2 selects g02's preview; ten ticks later it is open.
  rig.Input(kcP1Down);
  rig.Run(10 * 50);
  EXPECT_TRUE(rig.player.IsOpen());
  EXPECT_EQ(rig.player.FileName(), PreviewFile("g02"));
}

TEST(Preview, ANameThatIsNotAGameNameNeverBecomesAPath) {
  // "../x" is refused as a game name, so no preview path is formed and nothing is opened.
  MainFormRig rig({test::Game("../x", "Bad One", "GR1", 10)});
  rig.Start();
  EXPECT_EQ(rig.form->PreviewPath, "");
  rig.Run(3000);
  EXPECT_FALSE(rig.player.IsOpen());
}

class IdleAdvance : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Start();
    rig.Run(3000);
  }
  MainFormRig rig;
};

TEST_F(IdleAdvance, MovesDownAfterThirtySixSecondsThenEveryThirteen) {
  // 45 TimerMessage periods of 800 ms pass before the counter is above 45.
  rig.Reader().IdleTicks = 0;
  rig.Run(45 * 800 - 100);
  EXPECT_EQ(rig.form->Highlight, 1);
  rig.Run(900);
  EXPECT_EQ(rig.form->Highlight, 2);
  // After the first move, the next 15 periods bring no move, and the following two bring one.
  rig.Run(15 * 800);
  EXPECT_EQ(rig.form->Highlight, 2);
  rig.Run(2 * 800);
  EXPECT_EQ(rig.form->Highlight, 3);
}

TEST_F(IdleAdvance, FromButtonTenToTheFirstButtonOfTheNextPage) {
  rig.Input(kcP1Up);  // button 10
  // A count above 45 makes the next tick advance; from button 10 it wraps to the first button of
  // the next page, PageStart 10.
  rig.Reader().IdleTicks = 46;
  rig.Run(100);
  EXPECT_EQ(rig.form->PageStart, 10);
  EXPECT_EQ(rig.form->Highlight, 1);
}

TEST_F(IdleAdvance, NoneWhileTheTestMenuIsOpen) {
  rig.form->TestMenuOpen = true;
  rig.Reader().IdleTicks = 46;
  rig.Run(1000);
  EXPECT_EQ(rig.form->Highlight, 1);
  // The counter is left above 45: the open test menu blocks the advance without resetting the
  // counter.
  EXPECT_GT(rig.Reader().IdleTicks.load(), 45);
}

class InGameExit : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Start();
    rig.Run(3000);
    // Marked running directly, with no launch, so only the tick's exit checks act.
    rig.form->watch.GameRunning = true;
    rig.mailslots.keyMasks.clear();
  }
  int LeaveRequests() {
    int n = 0;
    for (auto m : rig.mailslots.keyMasks) n += m == kKeyLeaveGame;
    return n;
  }
  MainFormRig rig;
};

TEST_F(InGameExit, SeventyTwoSecondsWithoutAKeyLeaveTheGame) {
  // A count above 90 makes the next tick send one leave request, with no zero mask after it, and
  // drop the counter to 1 or below.
  rig.Reader().GameIdleTicks = 91;
  rig.Run(60);
  EXPECT_EQ(LeaveRequests(), 1);
  EXPECT_EQ(rig.mailslots.keyMasks.back(), kKeyLeaveGame);  // no 0 afterwards
  EXPECT_LE(rig.Reader().GameIdleTicks.load(), 1);
}

TEST_F(InGameExit, FortyEightSecondsWithBothPlayersRegionsMatched) {
  rig.Reader().IdleTicks = 61;
  // IdleTicks above 60 is not enough on its own; regions 2 and 5 must both be matched.
  rig.Run(60);
  EXPECT_EQ(LeaveRequests(), 0);  // no region matched
  rig.form->watch.Match(2) = true;
  rig.form->watch.Match(5) = true;
  rig.Reader().IdleTicks = 61;
  rig.Run(60);
  EXPECT_EQ(LeaveRequests(), 1);
}

TEST_F(InGameExit, TenSecondsOfTicksAtTheStartScreen) {
  rig.form->watch.Match(1) = true;
  rig.form->watch.Match(4) = true;
  rig.form->watch.Match(7) = true;
  rig.Reader().IdleTicks = 6;
  // With regions 1, 4 and 7 matched and IdleTicks at 6, no leave is sent after 199 ticks, and one
  // is sent by tick 203.
  rig.Run(199 * 50);
  EXPECT_EQ(LeaveRequests(), 0);
  rig.Run(4 * 50);
  EXPECT_EQ(LeaveRequests(), 1);
}

}  // namespace
