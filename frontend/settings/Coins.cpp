/*
 * Turns the coin-credits setting into a per-coin rate, books each coin pulse into the settings'
 * accumulator and counters, scales the master volume for beeps and wave output, and formats credit
 * counts.
 */
#include "frontend/settings/Coins.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace frontend {

namespace {
constexpr std::array<std::int32_t, 5> kCoinRates{-2, -1, 0, 1, 3};  // iCoinCredits 1..5
}

std::int32_t DeriveCoinRate(std::int32_t iCoinCredits, std::int32_t previousRate) {
  if (iCoinCredits < 1 || iCoinCredits > 5) return previousRate;
  return kCoinRates[iCoinCredits - 1];
}

// Rate 0 gives one credit per pulse; rate -1 leaves iParCredits at -1, so it takes two pulses to
// reach 1 and each credit needs two coins; rate 3 skips the first branch and adds 3 credits.
void BookCoin(Settings& s, std::int32_t coinRate) {
  s.iParCredits += 1;
  if (s.iParCredits >= 1 && coinRate < 2) {
    s.iParCredits = coinRate;
    s.iCredits += 1;
    s.iSysCounter += 1;
    s.iUserCounter += 1;
  }
  if (s.iParCredits >= 1 && coinRate >= 1) {
    s.iParCredits = 0;
    s.iCredits += coinRate;
  }
}

int BeepVolume(std::int32_t iVolume) {
  const long product = static_cast<long>(iVolume) * (iVolume / 4 + 1);
  return static_cast<int>(std::clamp(product, 0L, 100L));
}

// iVolume 18 gives 18*(12+1)=234, while 19 gives 19*14=266, which is clamped to 255.
int WaveValue(std::int32_t iVolume) {
  const long product = static_cast<long>(iVolume) * (static_cast<long>(iVolume / 1.4) + 1);
  return static_cast<int>(std::clamp(product, 0L, 255L));
}

std::string FormatCredits(std::int32_t credits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2d", credits);
  return buf;
}

}  // namespace frontend
