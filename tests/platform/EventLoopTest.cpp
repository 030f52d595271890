#include "platform/EventLoop.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;

// A window that records what it received.
class Recorder final : public MessageTarget {
 public:
  explicit Recorder(EventLoop& loop) : loop_(loop), hwnd(loop.Register(this)) {}
  ~Recorder() override { loop_.Unregister(hwnd); }
  void WndProc(const Message& m) override {
    received.push_back(m);
    if (onMessage) onMessage(m);
  }
  EventLoop& loop_;
  Hwnd hwnd;
  std::vector<Message> received;
  std::function<void(const Message&)> onMessage;
};

class VirtualLoop : public ::testing::Test {
 protected:
  VirtualClock clock_;
  EventLoop loop_{clock_, EventLoop::Time::Virtual};
};

TEST_F(VirtualLoop, TimersFireInDueOrder) {
  std::vector<std::pair<std::string, Millis>> fired;
  Timer a(loop_, 30), b(loop_, 20), c(loop_, 50);
  a.OnTimer = [&] { fired.emplace_back("a", clock_.Now()); };
  b.OnTimer = [&] { fired.emplace_back("b", clock_.Now()); };
  c.OnTimer = [&] { fired.emplace_back("c", clock_.Now()); };
  a.SetEnabled(true);
  b.SetEnabled(true);
  c.SetEnabled(true);
  ASSERT_TRUE(loop_.RunFor(100));
  // Equal due times fire in the order the timers were re-armed.
  EXPECT_THAT(fired, ElementsAre(Pair("b", 20), Pair("a", 30), Pair("b", 40), Pair("c", 50),
                                 Pair("a", 60), Pair("b", 60), Pair("b", 80), Pair("a", 90),
                                 Pair("c", 100), Pair("b", 100)));
  EXPECT_EQ(clock_.Now(), 100);
}

TEST_F(VirtualLoop, SlowHandlerDoesNotQueueUpFirings) {
  std::vector<Millis> fired;
  Timer t(loop_, 100, true);
  t.OnTimer = [&] {
    fired.push_back(clock_.Now());
    loop_.Sleep(250);  // the handler takes longer than the interval
  };
  loop_.RunFor(1000);
  // Each late firing happens once, at once after the previous handler; no catching up.
  EXPECT_THAT(fired, ElementsAre(100, 350, 600, 850));
}

TEST_F(VirtualLoop, SleepBlocksTimersWhichFireOnceAfterwards) {
  std::vector<Millis> fired;
  Recorder w(loop_);
  Timer t(loop_, 100, true);
  t.OnTimer = [&] { fired.push_back(clock_.Now()); };
  loop_.PostMessage(w.hwnd, WM_USER, 1, 0);
  loop_.Sleep(1000);
  EXPECT_EQ(clock_.Now(), 1000);
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(w.received.empty());  // messages wait too
  ASSERT_TRUE(loop_.ProcessPending());
  EXPECT_EQ(w.received.size(), 1u);
  EXPECT_THAT(fired, ElementsAre(1000));
  ASSERT_TRUE(loop_.ProcessPending());  // nothing more is due without time moving
  EXPECT_THAT(fired, ElementsAre(1000));
  loop_.RunFor(250);
  EXPECT_THAT(fired, ElementsAre(1000, 1100, 1200));
}

TEST_F(VirtualLoop, MessagesComeBeforeTimers) {
  std::vector<std::string> order;
  Recorder w(loop_);
  Timer t(loop_, 10, true);
  t.OnTimer = [&] {
    order.push_back("timer");
    t.SetEnabled(false);
  };
  w.onMessage = [&](const Message& m) { order.push_back("msg" + std::to_string(m.wParam)); };
  clock_.Advance(10);
  loop_.PostMessage(w.hwnd, WM_USER, 1, 0);
  loop_.PostMessage(w.hwnd, WM_USER, 2, 0);
  loop_.ProcessPending();
  EXPECT_THAT(order, ElementsAre("msg1", "msg2", "timer"));
}

TEST_F(VirtualLoop, TimerStopsWhenDisabledInItsHandlerOrDestroyed) {
  int firstCount = 0;
  Timer first(loop_, 10, true);
  first.OnTimer = [&] {
    if (++firstCount == 3) first.SetEnabled(false);
  };
  auto second = std::make_unique<Timer>(loop_, 10, true);
  int secondCount = 0;
  second->OnTimer = [&] {
    ++secondCount;
    second.reset();  // a timer destroyed by its own handler
  };
  int thirdCount = 0;
  auto third = std::make_unique<Timer>(loop_, 5, true);
  third->OnTimer = [&] { ++thirdCount; };
  third.reset();
  loop_.RunFor(200);
  EXPECT_EQ(firstCount, 3);
  EXPECT_EQ(secondCount, 1);
  EXPECT_EQ(thirdCount, 0);
}

TEST_F(VirtualLoop, IntervalChangesAndReEnablingStartAFreshPeriod) {
  std::vector<Millis> fired;
  Timer t(loop_, 100, true);
  t.OnTimer = [&] { fired.push_back(clock_.Now()); };
  loop_.RunFor(150);  // fires at 100
  t.SetInterval(30);  // at 150: next at 180
  loop_.RunFor(40);   // to 190
  t.SetEnabled(false);
  loop_.RunFor(10);    // to 200
  t.SetEnabled(true);  // next at 230
  t.SetInterval(0);    // an interval of 0 never fires
  loop_.RunFor(100);
  t.SetInterval(50);  // at 300: next at 350
  loop_.RunFor(50);
  EXPECT_THAT(fired, ElementsAre(100, 180, 350));
}

TEST_F(VirtualLoop, ModalLoopEndsByItsPredicate) {
  int ticks = 0;
  Timer t(loop_, 100, true);
  t.OnTimer = [&] { ++ticks; };
  EXPECT_TRUE(loop_.RunModal([&] { return ticks < 5; }));
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(clock_.Now(), 500);
  EXPECT_FALSE(loop_.QuitPosted());
}

TEST_F(VirtualLoop, QuitEndsNestedModalLoopsAndRunAtOnceAndStays) {
  Recorder w(loop_);
  std::vector<std::string> trace;
  int ticks = 0;
  Timer t(loop_, 100, true);
  t.OnTimer = [&] {
    if (++ticks == 3) {
      loop_.PostMessage(w.hwnd, WM_QUIT, 7, 0);
      // Queued after the quit: never handled.
      loop_.PostMessage(w.hwnd, WM_USER + 1, 0, 0);
    }
  };
  w.onMessage = [&](const Message& m) {
    if (m.msg != WM_USER) return;
    // A modal form shown from a message handler; a second one shown from a message it handles.
    if (m.wParam == 0) loop_.PostMessage(w.hwnd, WM_USER, 1, 0);
    const bool ended = loop_.RunModal([] { return true; });
    trace.push_back(std::string(m.wParam == 0 ? "outer" : "inner") + (ended ? " ended" : " quit"));
  };
  loop_.PostMessage(w.hwnd, WM_USER, 0, 0);
  EXPECT_EQ(loop_.Run(), 7);
  EXPECT_THAT(trace, ElementsAre("inner quit", "outer quit"));
  EXPECT_EQ(w.received.size(), 2u);
  EXPECT_EQ(ticks, 3);
  // Sticky: every loop ends at once from now on.
  EXPECT_TRUE(loop_.QuitPosted());
  EXPECT_FALSE(loop_.ProcessPending());
  EXPECT_FALSE(loop_.RunModal([] { return true; }));
  EXPECT_FALSE(loop_.RunFor(1000));
  EXPECT_EQ(loop_.Run(), 7);
  EXPECT_EQ(w.received.size(), 2u);
  EXPECT_EQ(ticks, 3);
}

TEST_F(VirtualLoop, FirstQuitDecidesTheCode) {
  loop_.PostQuit(3);
  loop_.PostMessage(kNoWindow, WM_QUIT, 9, 0);
  EXPECT_EQ(loop_.Run(), 3);
}

TEST_F(VirtualLoop, PostingToAWindowThatDoesNotExistFails) {
  Hwnd gone;
  {
    Recorder w(loop_);
    gone = w.hwnd;
    EXPECT_TRUE(loop_.PostMessage(w.hwnd, WM_USER, 0, 0));
  }
  // Already queued for a window that has gone: dropped when its turn comes.
  EXPECT_TRUE(loop_.ProcessPending());
  EXPECT_FALSE(loop_.PostMessage(gone, WM_USER, 0, 0));
  EXPECT_FALSE(loop_.PostMessage(12345, WM_QUIT, 0, 0));
  EXPECT_FALSE(loop_.QuitPosted());
}

TEST_F(VirtualLoop, MessagesFromAnotherThreadWakeTheLoopInOrder) {
  Recorder w(loop_);
  constexpr std::uint32_t kCount = 200;
  std::thread poster([&] {
    for (std::uint32_t i = 0; i < kCount; ++i) {
      ASSERT_TRUE(loop_.PostMessage(w.hwnd, WM_USER, i, -static_cast<std::int32_t>(i)));
    }
    loop_.PostQuit(1);
  });
  EXPECT_EQ(loop_.Run(), 1);  // no timer: the loop waits for the other thread
  poster.join();
  // Quit ends the loop at once, so some messages may be left queued; those handled are in order.
  for (std::size_t i = 0; i < w.received.size(); ++i) {
    EXPECT_EQ(w.received[i].wParam, i);
    EXPECT_EQ(w.received[i].lParam, -static_cast<std::int32_t>(i));
  }
}

TEST_F(VirtualLoop, InvokeAndWaitRunsOnTheMainThreadInOrderWithMessages) {
  Recorder w(loop_);
  std::vector<std::string> order;
  std::thread::id ranOn;
  w.onMessage = [&](const Message& m) {
    order.push_back("msg" + std::to_string(m.wParam));
    if (m.wParam == 2) loop_.PostQuit();
  };
  bool invoked = false;
  std::thread worker([&] {
    loop_.PostMessage(w.hwnd, WM_USER, 1, 0);
    invoked = loop_.InvokeAndWait([&] {
      order.push_back("invoke");
      ranOn = std::this_thread::get_id();
    });
    // Only after the function has run.
    loop_.PostMessage(w.hwnd, WM_USER, 2, 0);
  });
  loop_.Run();
  worker.join();
  EXPECT_TRUE(invoked);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_THAT(order, ElementsAre("msg1", "invoke", "msg2"));
}

TEST_F(VirtualLoop, InvokeAndWaitNeverDeadlocks) {
  // From the main thread itself: runs inline.
  int ran = 0;
  EXPECT_TRUE(loop_.InvokeAndWait([&] { ++ran; }));
  EXPECT_EQ(ran, 1);

  // A caller waiting while the loop ends is released; its function never runs.
  bool result = true;
  std::thread waiting([&] { result = loop_.InvokeAndWait([&] { ++ran; }); });
  loop_.PostQuit();
  waiting.join();
  EXPECT_FALSE(result);

  // After the loop has ended: refused at once.
  result = true;
  std::thread late([&] { result = loop_.InvokeAndWait([&] { ++ran; }); });
  late.join();
  EXPECT_FALSE(result);
  EXPECT_EQ(ran, 1);
}

TEST_F(VirtualLoop, HandlerErrorsGoToTheErrorReportAndTheLoopGoesOn) {
  std::vector<std::string> reported;
  loop_.OnHandlerError = [&](const std::exception& e) { reported.push_back(e.what()); };
  Recorder r(loop_);
  r.onMessage = [](const Message& m) {
    if (m.msg == 1) throw std::runtime_error("Unable to write to CALC.INI");
  };
  Timer t(loop_, 100, true);
  int ticks = 0;
  t.OnTimer = [&] {
    if (++ticks == 1) throw std::runtime_error("timer");
  };
  loop_.PostMessage(r.hwnd, 1, 0, 0);
  loop_.PostMessage(r.hwnd, 2, 0, 0);
  loop_.RunFor(250);
  EXPECT_EQ(r.received.size(), 2u);  // the message after the failing one is still handled
  EXPECT_EQ(ticks, 2);               // and the timer keeps firing
  EXPECT_EQ(reported, (std::vector<std::string>{"Unable to write to CALC.INI", "timer"}));

  loop_.OnHandlerError = nullptr;  // without a report the error leaves the loop
  loop_.PostMessage(r.hwnd, 1, 0, 0);
  EXPECT_THROW(loop_.ProcessPending(), std::runtime_error);
}

TEST(EventLoopTest, VirtualTimeNeedsAVirtualClock) {
  RealClock real;
  EXPECT_THROW(EventLoop(real, EventLoop::Time::Virtual), std::invalid_argument);
}

// The main tick: 2000 ms at start, every tick sets 50 ms; the period counts from the end of the
// previous tick.
TEST_F(VirtualLoop, ThreadTimerPeriodStartsWhenTheTickEnds) {
  std::vector<Millis> ticks;
  ThreadTimer tick(loop_);
  tick.OnTimer = [&] {
    ticks.push_back(clock_.Now());
    tick.SetInterval(50);
    loop_.Sleep(30);  // the tick's own work
  };
  tick.SetInterval(2000);
  tick.SetEnabled(true);
  loop_.RunFor(2300);
  EXPECT_THAT(ticks, ElementsAre(2000, 2080, 2160, 2240));

  tick.SetEnabled(false);
  loop_.RunFor(1000);
  EXPECT_EQ(ticks.size(), 4u);
  tick.SetEnabled(true);  // a fresh period of the current interval
  const Millis on = clock_.Now();
  loop_.RunFor(60);
  EXPECT_THAT(ticks, ElementsAre(2000, 2080, 2160, 2240, on + 50));
}

TEST_F(VirtualLoop, ThreadTimerDisabledByItsOwnHandlerStops) {
  int ticks = 0;
  ThreadTimer tick(loop_);
  tick.SetInterval(10);
  tick.OnTimer = [&] {
    if (++ticks == 2) tick.SetEnabled(false);
  };
  tick.SetEnabled(true);
  loop_.RunFor(500);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(tick.Enabled());
}

TEST(EventLoopRealTime, ThreadTimerTicksOnTheMainThread) {
  RealClock clock;
  EventLoop loop(clock, EventLoop::Time::Real);
  int ticks = 0;
  bool allOnMain = true;
  const auto main = std::this_thread::get_id();
  ThreadTimer tick(loop);
  tick.SetInterval(10);
  tick.OnTimer = [&] {
    allOnMain = allOnMain && std::this_thread::get_id() == main;
    if (++ticks == 3) loop.PostQuit(5);
  };
  tick.SetEnabled(true);
  EXPECT_EQ(loop.Run(), 5);
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(allOnMain);
}

TEST(EventLoopRealTime, ThreadTimerDestroyedWhileItsTickWaitsForTheMainThread) {
  RealClock clock;
  EventLoop loop(clock, EventLoop::Time::Real);
  int ticks = 0;
  {
    ThreadTimer tick(loop);
    tick.SetInterval(1);
    tick.OnTimer = [&] { ++ticks; };
    tick.SetEnabled(true);
    // The main thread is busy, so the tick waits for it; destroying the timer must not hang.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  loop.ProcessPending();
  EXPECT_EQ(ticks, 0);
}

TEST(EventLoopRealTime, RunForWaitsForTimersAndMessages) {
  RealClock clock;
  EventLoop loop(clock, EventLoop::Time::Real);
  Recorder w(loop);
  int fired = 0;
  Timer t(loop, 20, true);
  t.OnTimer = [&] { ++fired; };
  std::thread poster([&] { loop.PostMessage(w.hwnd, WM_USER, 42, 0); });
  const Millis start = clock.Now();
  EXPECT_TRUE(loop.RunFor(70));
  poster.join();
  loop.ProcessPending();
  EXPECT_GE(clock.Now() - start, 70);
  EXPECT_GE(fired, 1);
  ASSERT_EQ(w.received.size(), 1u);
  EXPECT_EQ(w.received[0].wParam, 42u);
}

}  // namespace
}  // namespace platform
