#pragma once
// The 21 objects of the seven recognition regions that the configuration tool shows and the
// screen watch works on: per region a live image (what the emulator copied out), a reference
// image (what the operator picked) and a match indicator.
//
//   region           1      2      3      4      5      6      7 (start)
//   live image       CiMp1  Cimp2  Cimp3  Cimp4  Cimp5  Cimp6  Cimp8
//   reference image  Cimp10 Cimp11 Cimp12 Cimp13 Cimp14 Cimp15 Cimp16
//   indicator        CbP1   Cbp2   Cbp3   Cbp4   CbP5   Cbp6   Cbp8
//
// The images are used by two threads, so each one is a SharedPicture: every access holds its
// lock, and a region's pixels are never read while they are being written. The indicators
// belong to the user-interface thread alone; the watch hands their new states over through
// PostedIndicators and one posted message (see TThrComp).

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "emulink/Records.h"
#include "platform/Bitmap.h"
#include "platform/Message.h"

namespace emulink {

// Posted by the watch to the tool's window: apply PostedIndicators and repaint the live images.
constexpr std::uint32_t WM_WATCHUPDATE = platform::WM_USER + 1;

class SharedPicture final {
 public:
  explicit SharedPicture(int width = 0, int height = 0) : bitmap_(width, height) {}
  SharedPicture(const SharedPicture&) = delete;
  SharedPicture& operator=(const SharedPicture&) = delete;

  // Any thread; each holds the picture's lock for the whole call.
  platform::Bitmap Copy() const {
    std::lock_guard lock(mutex_);
    return bitmap_;
  }
  void Assign(platform::Bitmap b) {
    std::lock_guard lock(mutex_);
    bitmap_ = std::move(b);
  }
  template <class F>
  decltype(auto) Update(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(bitmap_);
  }
  int Width() const {
    std::lock_guard lock(mutex_);
    return bitmap_.Width();
  }
  int Height() const {
    std::lock_guard lock(mutex_);
    return bitmap_.Height();
  }

 private:
  mutable std::mutex mutex_;
  platform::Bitmap bitmap_;
};

class RegionControls final {
 public:
  static constexpr int kLiveSide = 10;       // live images at design, before a region size
  static constexpr int kReferenceSide = 20;  // reference images

  RegionControls();
  RegionControls(const RegionControls&) = delete;
  RegionControls& operator=(const RegionControls&) = delete;

  SharedPicture& Live(int region) { return live_[region - 1]; }
  SharedPicture& Reference(int region) { return reference_[region - 1]; }

  // User-interface thread.
  bool Indicator(int region) const { return indicator_[region - 1]; }
  void SetIndicator(int region, bool ticked) { indicator_[region - 1] = ticked; }
  // Takes over the states the watch posted (WM_WATCHUPDATE).
  void ApplyPostedIndicators();

  // Watch thread: region k's indicator state in bit k.
  std::atomic<std::uint32_t> PostedIndicators{0};
  // Set while a WM_WATCHUPDATE is on its way, so a busy user-interface thread gets one, not a
  // queue full of them.
  std::atomic<bool> UpdatePending{false};

 private:
  std::array<SharedPicture, kRegions> live_;
  std::array<SharedPicture, kRegions> reference_;
  std::array<bool, kRegions> indicator_{};
};

}  // namespace emulink
