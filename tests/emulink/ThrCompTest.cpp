// The screen watch: its tick and compare pass driven directly, and the thread itself on a real
// shared block.

#include "emulink/ThrComp.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "emulink/Patches.h"
#include "platform/EventLoop.h"
#include "tests/emulink/EmulinkRig.h"
#include "tests/platform/TempDir.h"

namespace emulink {
namespace {

using namespace emulink::testing;
using platform::Bitmap;
using platform::Rgb;

// The picture of a region as the emulator copies it out, distinct per region and variant.
Bitmap RegionPicture(int region, int variant = 0) {
  // Red is region * 20 + x so the regions differ, green is the row and blue is the variant;
  // variant 0 is the one the references hold.
  Bitmap b(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      b.Set(x, y,
            Rgb(static_cast<std::uint8_t>(region * 20 + x), static_cast<std::uint8_t>(y),
                static_cast<std::uint8_t>(variant)));
  return b;
}

class UiWindow final : public platform::MessageTarget {
 public:
  // Indicators change only here, on the thread that runs the loop, when the update message is
  // handled.
  void WndProc(const platform::Message& m) override {
    if (m.msg == WM_WATCHUPDATE) {
      ++updates;
      regions->ApplyPostedIndicators();
    }
  }
  RegionControls* regions = nullptr;
  int updates = 0;
};

class ThrCompTest : public ::testing::Test {
 protected:
  ThrCompTest() {
    ui.regions = &regions;
    // The watch thread owns the block, and block keeps a plain pointer that stays valid while
    // watch_thread holds it.
    auto owned = std::make_unique<MemoryBlock>();
    block = owned.get();
    watch_thread.SetBlock(std::move(owned));
    for (int k = 1; k <= 7; ++k) {
      // References are 20 x 20 with the region picture at the top left, larger than the live
      // images, so only the live-sized part is compared.
      Bitmap ref(20, 20, platform::kBlack);
      ref.CopyFrom(RegionPicture(k), 0, 0, 0, 0, 10, 10);
      regions.Reference(k).Assign(ref);
    }
  }

  // The emulator's side: the seven regions' pictures, variant per region (0 matches).
  void EmulatorWrites(std::array<int, 7> variants, RowOrder order = RowOrder::BottomUp) {
    PatchBlock b;
    b.Header = PatchHeader(order);
    for (int k = 1; k <= 7; ++k)
      b.PatchOf(k) = MakePatch(b.Header, RegionPicture(k, variants[k - 1]), 0, 0);
    // The whole block is written at offset 0, as the emulator writes it.
    block->Write(0, b.Serialize());
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) watch_thread.Tick();
  }

  // Members are built in declaration order: the loop exists before hwnd is registered with it, and
  // watch and regions exist before watch_thread, which is given them.
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  UiWindow ui;
  platform::Hwnd hwnd = loop.Register(&ui);
  WatchFlags watch;
  RegionControls regions;
  TThrComp watch_thread{watch, regions, loop, hwnd, nullptr};
  MemoryBlock* block = nullptr;
};

TEST_F(ThrCompTest, APassDrawsThePatchesAndSetsTheFlagsOfMatchingRegions) {
  // Only regions 1, 3 and 7 get variant 0, so just those match. Region 2's live image still shows
  // its variant-1 patch, so every patch is drawn whether it matches or not. CompareWidth is the
  // 10-pixel live width.
  EmulatorWrites({0, 1, 0, 1, 1, 1, 0});
  ASSERT_TRUE(watch_thread.ComparePass());
  EXPECT_EQ(regions.Live(2).Copy(), RegionPicture(2, 1));
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(watch.Match(k).load(), k == 1 || k == 3 || k == 7) << k;
  EXPECT_EQ(watch.CompareWidth.load(), 10);
}

TEST_F(ThrCompTest, TopDownPatchesMatchAsWell) {
  EmulatorWrites({0, 0, 0, 0, 0, 0, 0}, RowOrder::TopDown);
  ASSERT_TRUE(watch_thread.ComparePass());
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(watch.Match(k).load()) << k;
}

TEST_F(ThrCompTest, TheRegionSizeDecidesWhatIsCompared) {
  // Region 1 differs only outside a 5x5 region; region 2 differs inside it.
  for (int k = 1; k <= 7; ++k) regions.Live(k).Update([](Bitmap& b) { b.Resize(5, 5); });
  // Region 1's reference differs at (7, 7), outside the 5 x 5 live images, and region 2's at (4,
  // 4), inside them.
  Bitmap ref1 = regions.Reference(1).Copy();
  ref1.Set(7, 7, Rgb(1, 1, 1));
  regions.Reference(1).Assign(ref1);
  Bitmap ref2 = regions.Reference(2).Copy();
  ref2.Set(4, 4, Rgb(1, 1, 1));
  regions.Reference(2).Assign(ref2);
  EmulatorWrites({0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(watch_thread.ComparePass());
  EXPECT_TRUE(watch.Match(1).load());
  EXPECT_FALSE(watch.Match(2).load());
  EXPECT_EQ(watch.CompareWidth.load(), 5);
}

TEST_F(ThrCompTest, AMatchSeenOnceStaysWithItsIndicator) {
  EmulatorWrites({0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(watch_thread.ComparePass());
  // A failing pass does not clear a flag set by an earlier one.
  EmulatorWrites({1, 1, 1, 1, 1, 1, 1});
  ASSERT_TRUE(watch_thread.ComparePass());
  loop.ProcessPending();
  for (int k = 1; k <= 7; ++k) {
    EXPECT_TRUE(watch.Match(k).load()) << k;
    EXPECT_TRUE(regions.Indicator(k)) << k;
  }
}

TEST_F(ThrCompTest, IndicatorsChangeOnlyOnTheUserInterfaceThreadWithOneMessage) {
  EmulatorWrites({0, 1, 1, 1, 1, 1, 0});
  ASSERT_TRUE(watch_thread.ComparePass());
  // Passes made while an update is still pending post no second message.
  ASSERT_TRUE(watch_thread.ComparePass());
  ASSERT_TRUE(watch_thread.ComparePass());
  EXPECT_FALSE(regions.Indicator(1)) << "not before the message is handled";
  loop.ProcessPending();
  EXPECT_EQ(ui.updates, 1) << "passes while one update is on its way share it";
  EXPECT_TRUE(regions.Indicator(1));
  EXPECT_FALSE(regions.Indicator(2));
  EXPECT_TRUE(regions.Indicator(7));

  // The main form clears a flag; the next pass unticks the indicator.
  watch.Match(1) = false;
  EmulatorWrites({1, 1, 1, 1, 1, 1, 1});
  // No region matches now and flag 1 was cleared, so this pass posts a fresh update that unticks
  // indicator 1.
  ASSERT_TRUE(watch_thread.ComparePass());
  loop.ProcessPending();
  EXPECT_EQ(ui.updates, 2);
  EXPECT_FALSE(regions.Indicator(1));
}

TEST_F(ThrCompTest, AnUpdateThatCannotBePostedDoesNotStopLaterOnes) {
  // With the window gone the post fails, and the pending flag must be reset so that a later pass
  // can post again.
  loop.Unregister(hwnd);
  EmulatorWrites({0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(watch_thread.ComparePass());
  EXPECT_FALSE(regions.UpdatePending.load());
}

TEST_F(ThrCompTest, AbandonedPassesLeaveFlagsAndIndicatorsAlone) {
  watch.Match(3) = true;
  const Bitmap live1 = regions.Live(1).Copy();
  // An empty block (no emulator has written yet): its header describes no picture.
  EXPECT_FALSE(watch_thread.ComparePass());
  watch_thread.SetBlock(nullptr);  // no view at all
  EXPECT_FALSE(watch_thread.ComparePass());
  loop.ProcessPending();
  EXPECT_EQ(ui.updates, 0);
  // Neither pass drew into the live images, posted a message or changed a flag.
  EXPECT_EQ(regions.Live(1).Copy(), live1);
  EXPECT_TRUE(watch.Match(3).load());
  EXPECT_FALSE(watch.Match(1).load());
}

TEST_F(ThrCompTest, APassRunsFromThe101stTickOfARunningGame) {
  EmulatorWrites({0, 0, 0, 0, 0, 0, 0});
  watch.GameRunning = true;
  // While the game runs, each tick adds one to WatchTicks. The first 100 ticks run no pass, and
  // the 101st runs one.
  Ticks(100);
  EXPECT_EQ(watch.WatchTicks.load(), 100);
  EXPECT_FALSE(watch.Match(7).load());
  EXPECT_FALSE(watch.Match(1).load());
  Ticks(1);
  EXPECT_TRUE(watch.Match(7).load());
  EXPECT_TRUE(watch.Match(1).load());
}

TEST_F(ThrCompTest, AGameThatStopsAfter100TicksNeverGetsAPass) {
  EmulatorWrites({0, 0, 0, 0, 0, 0, 0});
  watch.GameRunning = true;
  Ticks(100);
  // Once the game stops, no pass runs and the count reads 1, so the block written earlier is never
  // drawn and region 1 stays a blank 10 x 10 image.
  watch.GameRunning = false;
  Ticks(50);
  EXPECT_EQ(watch.WatchTicks.load(), 1);
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(watch.Match(k).load()) << k;
  EXPECT_EQ(regions.Live(1).Copy(), Bitmap(10, 10));
}

TEST_F(ThrCompTest, TicksWithoutAPassClearOnlyTheStartRegion) {
  // A tick with no game running clears only the flag of region 7.
  for (int k = 1; k <= 7; ++k) watch.Match(k) = true;
  Ticks(1);  // no game running
  EXPECT_FALSE(watch.Match(7).load());
  for (int k = 1; k <= 6; ++k) EXPECT_TRUE(watch.Match(k).load()) << k;
}

TEST_F(ThrCompTest, TheTickCountStartsAgainWhenTheGameRestarts) {
  watch.GameRunning = true;
  // 150 running ticks pass the threshold, but nothing matches because the block is still empty;
  // the stopped tick then resets the count.
  Ticks(150);
  watch.GameRunning = false;
  Ticks(1);
  watch.GameRunning = true;
  Ticks(100);
  // The block is written after the 100 ticks of the new run, so the next tick, the 101st, finds
  // it.
  EmulatorWrites({0, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(watch.Match(7).load());
  Ticks(1);
  EXPECT_TRUE(watch.Match(7).load());
}

TEST_F(ThrCompTest, StartUpClearsTheGameAndTheTicks) {
  watch.GameRunning = true;
  watch.WatchTicks = 55;
  watch_thread.FinishStartUp();
  EXPECT_FALSE(watch.GameRunning.load());
  EXPECT_EQ(watch.WatchTicks.load(), 0);
}

TEST_F(ThrCompTest, ABlockThatCannotBeMadeLeavesTheWatchWithoutAView) {
  // The block factory throws. OpenBlock must swallow the exception, clear GameRunning and leave
  // the watch with no block, so passes return false.
  TThrComp failing{watch, regions, loop, hwnd, []() -> std::unique_ptr<platform::SharedBlock> {
                     throw std::runtime_error("no shared memory");
                   }};
  watch.GameRunning = true;
  EXPECT_NO_THROW(failing.OpenBlock());
  EXPECT_FALSE(watch.GameRunning.load());
  EXPECT_FALSE(failing.ComparePass());
}

// The thread on the real "SHM", written through a second mapping as the emulator does.
TEST(ThrCompThreadTest, RecognisesTheRegionsTheEmulatorWritesAndStopsOnRequest) {
  platform::testing::TempRoots roots;
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  UiWindow ui;
  WatchFlags watch;
  RegionControls regions;
  ui.regions = &regions;
  const platform::Hwnd hwnd = loop.Register(&ui);
  Bitmap ref(20, 20, platform::kBlack);
  ref.CopyFrom(RegionPicture(7), 0, 0, 0, 0, 10, 10);
  regions.Reference(7).Assign(ref);

  TThrComp watcher{watch, regions, loop, hwnd, [] { return CreatePatchMemory(); }};
  // This shortens the start-up wait so the test does not sit through the normal one.
  watcher.StartUpWait = 10;
  watch.GameRunning = true;
  watcher.Start();
  using namespace std::chrono_literals;
  // The start-up clears GameRunning once more after its wait; the loop then counts from 0.
  auto until = [](auto cond, std::chrono::milliseconds limit) {
    // Polls every 2 ms until cond holds or the limit passes, then returns cond once more.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    return cond();
  };
  ASSERT_TRUE(until([&] { return !watch.GameRunning.load() && watch.WatchTicks.load() > 0; }, 5s));

  // Opening succeeds only because the watcher's thread has made the block by now.
  auto emulator = OpenPatchMemory();
  PatchBlock b;
  b.Header = PatchHeader();
  b.PatchOf(7) = MakePatch(b.Header, RegionPicture(7), 0, 0);
  emulator->Write(0, b.Serialize());
  watch.GameRunning = true;
  ASSERT_TRUE(until([&] { return watch.Match(7).load(); }, 10s));
  // The match came from a pass, so the count is past kTicksBeforeCompare.
  EXPECT_GT(watch.WatchTicks.load(), TThrComp::kTicksBeforeCompare);
  EXPECT_FALSE(watch.Match(1).load());
  ASSERT_TRUE(until(
      [&] {
        // The loop uses virtual time and is pumped only here, so the update message is handled on
        // the test thread.
        loop.ProcessPending();
        return regions.Indicator(7);
      },
      5s));

  // Terminate asks the thread to end and Join waits for it, after which the count must stay still.
  watcher.Terminate();
  watcher.Join();
  const std::int32_t ticks = watch.WatchTicks.load();
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(watch.WatchTicks.load(), ticks) << "no tick after the thread ended";
}

TEST(ThrCompThreadTest, EndsPromptlyDuringItsStartUpWait) {
  platform::testing::TempRoots roots;
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  WatchFlags watch;
  RegionControls regions;
  const auto begin = std::chrono::steady_clock::now();
  {
    // The watcher is destroyed at once, during its start-up wait, with kNoWindow as its target.
    TThrComp watcher{watch, regions, loop, platform::kNoWindow, [] { return CreatePatchMemory(); }};
    watcher.Start();
  }  // the destructor asks it to end and waits
  // Ending must take under four seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(4));
}

}  // namespace
}  // namespace emulink
