// The main thread's loop. Posted messages and InvokeAndWait calls share one queue, so a tick
// handed over by the thread timer runs in order with the messages posted before it; timers are
// looked at only when the queue is empty, as window timers are. Quit is a sticky flag checked
// before every step, so it ends the outermost Run and every nested modal loop at once.

#include "platform/EventLoop.h"

#include <pthread.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

constexpr Millis kNoDeadline = std::numeric_limits<Millis>::max();

// No window has handle 0, so a queued entry for it marks an InvokeAndWait call; its function is
// the front of invokes_.
bool IsInvoke(const Message& m) {
  return m.hwnd == kNoWindow;
}

}  // namespace

struct EventLoop::Pending {
  enum class State { Queued, Running, Done, Abandoned };
  std::function<void()> fn;
  State state = State::Queued;
};

EventLoop::EventLoop(Clock& clock, Time time)
    : clock_(clock), time_(time), main_thread_(std::this_thread::get_id()) {
  if (time == Time::Virtual && dynamic_cast<VirtualClock*>(&clock) == nullptr) {
    throw std::invalid_argument("An event loop on virtual time needs a virtual clock");
  }
}

EventLoop::~EventLoop() {
  {
    // Callers still waiting in InvokeAndWait give up; nothing runs any more.
    std::lock_guard lock(mutex_);
    quit_ = true;
    queue_.clear();
    invokes_.clear();
  }
  cv_.notify_all();
}

Hwnd EventLoop::Register(MessageTarget* target) {
  std::lock_guard lock(mutex_);
  const Hwnd hwnd = next_hwnd_++;
  windows_[hwnd] = target;
  return hwnd;
}

void EventLoop::Unregister(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  windows_.erase(hwnd);
}

void EventLoop::SetQuitLocked(int code) {
  if (quit_) return;  // the first quit decides the code
  quit_code_ = code;
  quit_ = true;
}

bool EventLoop::PostMessage(Hwnd hwnd, std::uint32_t msg, std::uint32_t wParam,
                            std::int32_t lParam) {
  {
    std::lock_guard lock(mutex_);
    const bool known = windows_.count(hwnd) != 0;
    if (msg == WM_QUIT) {
      // A quit to the thread (no window) or to any of its windows ends the loop.
      if (hwnd != kNoWindow && !known) return false;
      SetQuitLocked(static_cast<int>(wParam));
    } else {
      if (!known) return false;
      queue_.push_back(Message{hwnd, msg, wParam, lParam});
    }
  }
  cv_.notify_all();
  return true;
}

void EventLoop::PostQuit(int code) {
  {
    std::lock_guard lock(mutex_);
    SetQuitLocked(code);
  }
  cv_.notify_all();
}

template <class Fn>
void EventLoop::Guarded(Fn&& fn) {
  if (!OnHandlerError) {
    fn();
    return;
  }
  try {
    fn();
  } catch (const std::exception& e) {
    OnHandlerError(e);
  }
}

void EventLoop::Dispatch(const Message& m) {
  MessageTarget* target = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(m.hwnd);
    if (it != windows_.end()) target = it->second;
  }
  // A message left for a window that was unregistered meanwhile is dropped.
  if (target != nullptr) Guarded([&] { target->WndProc(m); });
}

bool EventLoop::Step(bool wait, Millis deadline) {
  std::unique_lock lock(mutex_);
  if (quit_) return false;
  if (!queue_.empty()) {
    const Message m = queue_.front();
    queue_.pop_front();
    if (IsInvoke(m)) {
      auto fn = std::move(invokes_.front());
      invokes_.pop_front();
      lock.unlock();
      Guarded(fn);
    } else {
      lock.unlock();
      Dispatch(m);
    }
    return true;
  }
  lock.unlock();

  const Millis now = clock_.Now();
  if (!due_.empty() && due_.begin()->first <= now) {
    const auto first = due_.begin();
    Timer* t = first->second;
    due_.erase(first);
    // Re-armed before the handler runs, so the handler may disable it, change its interval or
    // destroy it.
    Millis next = t->due_at_ + t->interval_;
    if (next <= now) next = now + t->interval_;
    t->due_at_ = next;
    due_.emplace(next, t);
    const auto handler = t->OnTimer;  // a copy: the handler may destroy the timer
    if (handler) Guarded(handler);
    return true;
  }
  if (!wait) return false;

  Millis until = deadline;
  if (!due_.empty()) until = std::min(until, due_.begin()->first);
  const auto ready = [this] { return quit_.load() || !queue_.empty(); };
  lock.lock();
  if (ready()) return false;
  if (time_ == Time::Virtual) {
    if (until == kNoDeadline) {
      // Nothing will ever come due: only another thread can bring work.
      cv_.wait(lock, ready);
    } else {
      lock.unlock();
      static_cast<VirtualClock&>(clock_).Advance(until - now);
    }
    return false;
  }
  if (until == kNoDeadline) {
    cv_.wait(lock, ready);
  } else {
    cv_.wait_for(lock, std::chrono::milliseconds(until - now), ready);
  }
  return false;
}

int EventLoop::Run() {
  while (!quit_) Step(true, kNoDeadline);
  return quit_code_;
}

bool EventLoop::RunModal(const std::function<bool()>& keepGoing) {
  while (!quit_) {
    if (!keepGoing()) return true;
    Step(true, kNoDeadline);
  }
  return false;
}

bool EventLoop::ProcessPending() {
  while (!quit_ && Step(false, 0)) {
  }
  return !quit_;
}

bool EventLoop::RunFor(Millis ms) {
  const Millis deadline = clock_.Now() + std::max<Millis>(ms, 0);
  while (!quit_) {
    // A handler that ran past the deadline ends the run; work due at the deadline still runs.
    if (clock_.Now() > deadline) break;
    if (Step(false, 0)) continue;
    if (clock_.Now() >= deadline) break;
    Step(true, deadline);
  }
  return !quit_;
}

void EventLoop::Sleep(Millis ms) {
  if (ms <= 0) return;
  if (time_ == Time::Virtual) {
    static_cast<VirtualClock&>(clock_).Advance(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

bool EventLoop::InvokeAndWait(std::function<void()> fn) {
  return InvokeAndWaitUnless(std::move(fn), nullptr);
}

bool EventLoop::InvokeAndWaitUnless(std::function<void()> fn, const std::atomic<bool>* cancel) {
  if (std::this_thread::get_id() == main_thread_) {
    // Waiting for ourselves would never end.
    fn();
    return true;
  }
  auto pending = std::make_shared<Pending>();
  pending->fn = std::move(fn);
  std::unique_lock lock(mutex_);
  if (quit_) return false;
  queue_.push_back(Message{});
  invokes_.push_back([this, pending] {
    {
      std::lock_guard inner(mutex_);
      if (pending->state == Pending::State::Abandoned) return;
      pending->state = Pending::State::Running;
    }
    struct Finish {
      EventLoop* loop;
      Pending* p;
      ~Finish() {
        {
          std::lock_guard inner(loop->mutex_);
          p->state = Pending::State::Done;
        }
        loop->cv_.notify_all();
      }
    } finish{this, pending.get()};
    pending->fn();
  });
  cv_.notify_all();
  cv_.wait(lock, [&] {
    return pending->state == Pending::State::Done ||
           (pending->state == Pending::State::Queued &&
            (quit_ || (cancel != nullptr && cancel->load())));
  });
  if (pending->state == Pending::State::Done) return true;
  pending->state = Pending::State::Abandoned;
  return false;
}

void EventLoop::ArmTimer(Timer* t) {
  due_.emplace(t->due_at_, t);
}

void EventLoop::DisarmTimer(Timer* t) {
  for (auto it = due_.begin(); it != due_.end();) {
    it = it->second == t ? due_.erase(it) : std::next(it);
  }
}

// ---- Timer ----

Timer::Timer(EventLoop& loop, Millis interval, bool enabled) : loop_(loop), interval_(interval) {
  SetEnabled(enabled);
}

Timer::~Timer() {
  loop_.DisarmTimer(this);
}

void Timer::SetInterval(Millis ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (enabled_) {
    loop_.DisarmTimer(this);
    due_at_ = loop_.clock().Now() + interval_;
    if (interval_ > 0) loop_.ArmTimer(this);
  }
}

void Timer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  loop_.DisarmTimer(this);
  if (on) {
    due_at_ = loop_.clock().Now() + interval_;
    if (interval_ > 0) loop_.ArmTimer(this);
  }
}

// ---- ThreadTimer ----

ThreadTimer::ThreadTimer(EventLoop& loop) : loop_(loop) {
  if (loop.IsVirtual()) {
    virtual_timer_ = std::make_unique<Timer>(loop, interval_.load(), false);
    virtual_timer_->OnTimer = [this] { VirtualTick(); };
  } else {
    thread_ = std::thread([this] { ThreadBody(); });
    pthread_setname_np(thread_.native_handle(), "lx-threadtimer");
  }
}

ThreadTimer::~ThreadTimer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) {
    // A tick waiting for the main thread gives up: the main thread is here, not in the loop.
    { std::lock_guard lock(loop_.mutex_); }
    loop_.cv_.notify_all();
    thread_.join();
  }
  virtual_timer_.reset();
}

void ThreadTimer::SetInterval(Millis ms) {
  if (virtual_timer_) {
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_ && !in_tick_) {
      virtual_timer_->SetEnabled(false);
      virtual_timer_->SetInterval(ms);
      virtual_timer_->SetEnabled(true);
    }
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (ms == interval_) return;
    interval_ = ms;
    ++generation_;
  }
  cv_.notify_all();
}

void ThreadTimer::SetEnabled(bool on) {
  if (virtual_timer_) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!in_tick_) {
      virtual_timer_->SetInterval(interval_);
      virtual_timer_->SetEnabled(on);
    }
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (on == enabled_) return;
    enabled_ = on;
    ++generation_;
  }
  cv_.notify_all();
}

void ThreadTimer::VirtualTick() {
  // The next period starts when this tick has ended, whatever the handler did meanwhile.
  virtual_timer_->SetEnabled(false);
  struct Rearm {
    ThreadTimer* self;
    ~Rearm() {
      self->in_tick_ = false;
      if (self->enabled_ && !self->stop_) {
        self->virtual_timer_->SetInterval(self->interval_);
        self->virtual_timer_->SetEnabled(true);
      }
    }
  } rearm{this};
  in_tick_ = true;
  const auto handler = OnTimer;
  if (handler) handler();
}

void ThreadTimer::ThreadBody() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!enabled_ || interval_ <= 0) {
      cv_.wait(lock);
      continue;
    }
    // Sleep for the interval; a change of interval or enabled state starts the sleep afresh.
    const std::uint64_t generation = generation_;
    if (cv_.wait_for(lock, std::chrono::milliseconds(interval_.load()),
                     [&] { return stop_ || generation_ != generation; })) {
      continue;
    }
    lock.unlock();
    loop_.InvokeAndWaitUnless(
        [this] {
          if (!enabled_ || stop_) return;  // disabled while the tick waited for its turn
          const auto handler = OnTimer;
          if (handler) handler();
        },
        &stop_);
    lock.lock();
  }
}

}  // namespace platform
