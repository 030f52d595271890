#pragma once
// The screen watch: a worker thread that, while a game runs, draws the emulator's seven region
// patches from "SHM" into the live images every 20 ms, compares each with its reference image
// and sets that region's match flag on an exact match. It posts nothing to the main form: the
// main form reads the flags in its timers. The indicators and repaints it hands to the
// user-interface thread with one WM_WATCHUPDATE to the tool's window.
//
// The thread's steps (Tick, ComparePass) are plain functions, so tests run them on their own
// time; the thread only adds the 20 ms sleeps around them.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "emulink/EmulatorChannels.h"
#include "emulink/RegionControls.h"
#include "emulink/WatchFlags.h"
#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/SharedMemory.h"

namespace emulink {

class TThrComp final {
 public:
  static constexpr platform::Millis kPeriod = 20;
  static constexpr platform::Millis kStartUpWait = 5000;
  // A pass runs from the tick after this many ticks of a running game.
  static constexpr std::int32_t kTicksBeforeCompare = 100;

  // Created suspended. The references must outlive the watch. uiWindow receives WM_WATCHUPDATE
  // (the tool's window); openBlock makes the view of "SHM" at the thread's start-up.
  TThrComp(WatchFlags& watch, RegionControls& regions, platform::MessagePoster& poster,
           platform::Hwnd uiWindow, SharedBlockOpener openBlock);
  // Asks the thread to end and waits for it.
  ~TThrComp();
  TThrComp(const TThrComp&) = delete;
  TThrComp& operator=(const TThrComp&) = delete;

  // Wait of the start-up before the loop; set before Start.
  platform::Millis StartUpWait = kStartUpWait;

  // Main thread. Start runs the thread (once): start-up, then the loop. Terminate asks it to
  // end without waiting; Join waits for that.
  void Start();
  void Terminate();
  void Join();

  // --- the thread's steps; the watch thread, or a test before Start ---
  // Start-up before the wait: GameRunning := false and the view of "SHM" is made. A view that
  // cannot be made leaves the watch without one: every pass then fails at its first read.
  void OpenBlock();
  // Start-up after the wait: GameRunning := false, WatchTicks := 0.
  void FinishStartUp();
  // One loop step after the sleep: counts the tick, then a compare pass when a game has run for
  // more than 100 ticks, otherwise Match7 := false.
  void Tick();
  // One compare pass: the patches onto the live images, the comparisons, the indicators. False
  // when it was abandoned (no view, a header it cannot read, a failed read); flags and
  // indicators then stay as they were.
  bool ComparePass();
  // Hands in the view the passes read (tests; the thread makes its own in OpenBlock).
  void SetBlock(std::unique_ptr<platform::SharedBlock> block) { block_ = std::move(block); }

 private:
  void ThreadBody();
  // Sleeps ms unless a stop is asked for; true when asked.
  bool WaitForStop(platform::Millis ms);
  void PostIndicators(std::uint32_t mask);

  WatchFlags& watch_;
  RegionControls& regions_;
  platform::MessagePoster& poster_;
  platform::Hwnd ui_window_;
  SharedBlockOpener open_block_;
  std::unique_ptr<platform::SharedBlock> block_;  // the watch thread's once started

  std::thread thread_;
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  bool stop_ = false;
};

}  // namespace emulink
