#pragma once
// The screen watch's flags that other threads read and write: whether a game runs and the seven
// region matches (1-3 player 1, 4-6 player 2, 7 the start screen). One byte each, read and
// written whole; the last write wins, as the cabinet's threads expect. Also the watch's tick
// count and the size of the compared area, which the configuration tool sets at each launch.

#include <array>
#include <atomic>
#include <cstdint>

namespace emulink {

struct WatchFlags {
  std::atomic<bool> GameRunning{false};
  // Match(1) .. Match(7); index 0 unused so the numbers read as the regions are named.
  std::atomic<bool>& Match(int region) { return match_[region]; }
  const std::atomic<bool>& Match(int region) const { return match_[region]; }

  // 20 ms ticks since GameRunning was last seen false.
  std::atomic<std::int32_t> WatchTicks{0};
  // The compared area of the last comparison (the region size).
  std::atomic<std::int32_t> CompareWidth{0};
  std::atomic<std::int32_t> CompareHeight{0};

 private:
  std::array<std::atomic<bool>, 8> match_{};
};

}  // namespace emulink
