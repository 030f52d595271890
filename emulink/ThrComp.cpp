// The screen watch thread. See ThrComp.h.

#include "emulink/ThrComp.h"

#include <array>
#include <chrono>
#include <exception>

#include "emulink/Patches.h"
#include "emulink/Records.h"
#include "platform/ThreadPriority.h"

namespace emulink {

TThrComp::TThrComp(WatchFlags& watch, RegionControls& regions, platform::MessagePoster& poster,
                   platform::Hwnd uiWindow, SharedBlockOpener openBlock)
    : watch_(watch),
      regions_(regions),
      poster_(poster),
      ui_window_(uiWindow),
      open_block_(std::move(openBlock)) {}

TThrComp::~TThrComp() {
  Terminate();
  Join();
}

void TThrComp::Start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { ThreadBody(); });
}

void TThrComp::Terminate() {
  std::lock_guard lock(stop_mutex_);
  stop_ = true;
  stop_cv_.notify_all();
}

void TThrComp::Join() {
  if (thread_.joinable()) thread_.join();
}

bool TThrComp::WaitForStop(platform::Millis ms) {
  std::unique_lock lock(stop_mutex_);
  return stop_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void TThrComp::ThreadBody() {
  platform::NameCurrentThread("lx-screenwatch");
  // Above normal when allowed; a refused raise leaves the watch at normal priority.
  (void)platform::RaiseCurrentThreadPriority();
  OpenBlock();
  if (WaitForStop(StartUpWait)) return;
  FinishStartUp();
  while (!WaitForStop(kPeriod)) {
    try {
      Tick();
    } catch (const std::exception&) {
      // a failed step is dropped; the next tick tries again
    }
  }
}

void TThrComp::OpenBlock() {
  watch_.GameRunning = false;
  try {
    if (open_block_) block_ = open_block_();
  } catch (const std::exception&) {
    block_.reset();  // without a view every pass is abandoned
  }
}

void TThrComp::FinishStartUp() {
  watch_.GameRunning = false;
  watch_.WatchTicks = 0;
}

void TThrComp::Tick() {
  if (!watch_.GameRunning.load()) watch_.WatchTicks = 0;
  const std::int32_t ticks = watch_.WatchTicks.fetch_add(1) + 1;
  if (watch_.GameRunning.load() && ticks > kTicksBeforeCompare) {
    ComparePass();
  } else {
    watch_.Match(kStartRegion) = false;
  }
}

bool TThrComp::ComparePass() {
  if (!block_) return false;
  // One copy of the whole block, so the pass works on bytes that no longer change under it.
  std::array<std::uint8_t, PatchBlock::kSize> bytes;
  try {
    block_->Read(0, bytes);
  } catch (const std::exception&) {
    return false;
  }
  const std::optional<PatchBlock> block = PatchBlock::Parse(bytes);
  if (!block || !PatchHeaderUsable(block->Header)) return false;

  std::array<platform::Bitmap, kRegions> live;
  for (int k = 1; k <= kRegions; ++k) {
    live[k - 1] = regions_.Live(k).Update([&](platform::Bitmap& image) {
      DrawPatch(block->Header, block->PatchOf(k), image);
      return image;
    });
  }
  std::uint32_t indicators = 0;
  for (int k = 1; k <= kRegions; ++k) {
    const platform::Bitmap& image = live[k - 1];
    watch_.CompareWidth = image.Width();
    watch_.CompareHeight = image.Height();
    if (RegionsMatch(image, regions_.Reference(k).Copy())) watch_.Match(k) = true;
    if (watch_.Match(k).load()) indicators |= 1u << k;
  }
  PostIndicators(indicators);
  return true;
}

void TThrComp::PostIndicators(std::uint32_t mask) {
  regions_.PostedIndicators = mask;
  if (regions_.UpdatePending.exchange(true)) return;  // the message on its way reads the new mask
  if (!poster_.PostMessage(ui_window_, WM_WATCHUPDATE, 0, 0)) regions_.UpdatePending = false;
}

}  // namespace emulink
