#pragma once
// The main thread's message loop: posted messages (from any thread, and from other processes
// through window endpoints), timers that fire on the main thread, nested modal loops, Sleep,
// and the thread timer of the main tick. It runs on a real or a virtual clock; on virtual time
// the loop advances the clock to the next due timer instead of waiting, so tests of timer logic
// run fast and exactly.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Message.h"

namespace platform {

class Timer;
class ThreadTimer;

class EventLoop final : public MessagePoster {
 public:
  enum class Time { Real, Virtual };
  explicit EventLoop(Clock& clock, Time time);
  ~EventLoop() override;

  Clock& clock() { return clock_; }
  bool IsVirtual() const { return time_ == Time::Virtual; }

  // Window table. Main thread.
  Hwnd Register(MessageTarget* target);
  void Unregister(Hwnd hwnd);

  // Any thread; never blocks. WM_QUIT posted to any window ends Run at once.
  bool PostMessage(Hwnd hwnd, std::uint32_t msg, std::uint32_t wParam,
                   std::int32_t lParam) override;
  // Any thread: asks Run to return with the code.
  void PostQuit(int code = 0);

  // Main thread: runs until a quit message; returns its code.
  int Run();
  // Main thread: a nested loop that runs while keepGoing() is true and no quit was posted
  // (a modal form's loop). Returns false when a quit ended it.
  bool RunModal(const std::function<bool()>& keepGoing);
  // Main thread: handles every message already queued and every timer already due, without
  // waiting and without moving virtual time. Returns false after a quit.
  bool ProcessPending();
  // Main thread: runs the loop for ms of (virtual or real) time, then returns. False after quit.
  bool RunFor(Millis ms);
  bool QuitPosted() const { return quit_.load(); }
  int QuitCode() const { return quit_code_.load(); }

  // Main thread: blocks the thread for ms; messages and timers wait meanwhile. On virtual time
  // it advances the clock.
  void Sleep(Millis ms);

  // The application's error report: when set, an exception that leaves a message handler, a
  // timer handler or an invoked function is handed to it and the loop goes on (the action that
  // threw stops there). When not set the exception leaves the loop. Main thread.
  std::function<void(const std::exception&)> OnHandlerError;

  // Any thread: runs fn on the main thread and waits until it has run (the thread timer's
  // hand-over). Returns false if the loop ended before running it.
  bool InvokeAndWait(std::function<void()> fn);

 private:
  friend class Timer;
  friend class ThreadTimer;
  struct Pending;
  void ArmTimer(Timer* t);
  void DisarmTimer(Timer* t);
  // Handles one queued message or one due timer and returns true; with nothing ready it returns
  // false, after waiting (wait true) until something may be ready or deadline has come.
  bool Step(bool wait, Millis deadline);
  void Dispatch(const Message& m);
  template <class Fn>
  void Guarded(Fn&& fn);
  void SetQuitLocked(int code);
  // InvokeAndWait that also gives up, before fn has started, once *cancel turns true (a thread
  // timer being destroyed while its tick waits for the main thread).
  bool InvokeAndWaitUnless(std::function<void()> fn, const std::atomic<bool>* cancel);

  Clock& clock_;
  Time time_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Message> queue_;
  std::deque<std::function<void()>> invokes_;
  std::map<Hwnd, MessageTarget*> windows_;
  Hwnd next_hwnd_ = 1;
  std::multimap<Millis, Timer*> due_;  // main thread only
  std::atomic<bool> quit_{false};
  std::atomic<int> quit_code_{0};
  std::thread::id main_thread_;
};

// A timer firing on the main thread (interval in ms, enabled, OnTimer). A handler that runs
// longer than the interval does not queue up firings: the next one is an interval after the
// previous was due, or at once if that has passed, as with window timers; a firing that comes
// late (after a Sleep, a long handler) counts the next period from when it fired, so no backlog
// of firings follows. Destroy timers before their loop.
class Timer final {
 public:
  explicit Timer(EventLoop& loop, Millis interval = 1000, bool enabled = false);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Main thread. A new interval restarts the period when enabled; an interval of 0 or less
  // never fires.
  void SetInterval(Millis ms);
  Millis Interval() const { return interval_; }
  void SetEnabled(bool on);  // main thread; enabling starts a fresh period
  bool Enabled() const { return enabled_; }
  std::function<void()> OnTimer;

 private:
  friend class EventLoop;
  EventLoop& loop_;
  Millis interval_;
  bool enabled_ = false;
  Millis due_at_ = 0;
};

// The main tick's timer: its own thread sleeps for the interval, then runs OnTimer on the main
// thread and waits for it, so ticks never overlap and the real period is interval plus handler
// time. The handler may change the interval. On virtual time no thread is used: the loop runs
// the tick when the interval has passed since the previous tick ended. Destroy it before its
// loop, and not from inside its own handler.
class ThreadTimer final {
 public:
  explicit ThreadTimer(EventLoop& loop);
  ~ThreadTimer();
  void SetInterval(Millis ms);
  Millis Interval() const { return interval_.load(); }
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_.load(); }
  std::function<void()> OnTimer;

 private:
  void ThreadBody();
  void VirtualTick();
  EventLoop& loop_;
  std::atomic<Millis> interval_{1000};
  std::atomic<bool> enabled_{false};
  std::atomic<bool> stop_{false};
  std::uint64_t generation_ = 0;  // under mutex_: bumped by every change the thread must see
  bool in_tick_ = false;          // virtual time, main thread: the handler is running
  std::unique_ptr<Timer> virtual_timer_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace platform
