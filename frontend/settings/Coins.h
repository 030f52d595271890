#pragma once
// How a coin becomes credits, and how the master volume becomes the beep and wave volumes.

#include <cstdint>
#include <string>

#include "frontend/settings/Settings.h"

namespace frontend {

// Credits per coin code for iCoinCredits 1..5; any other value keeps the previous rate.
std::int32_t DeriveCoinRate(std::int32_t iCoinCredits, std::int32_t previousRate);

// Books one coin pulse into the accumulator, the credits and both counters.
void BookCoin(Settings& s, std::int32_t coinRate);

// Beep volume 0..100 for iVolume.
int BeepVolume(std::int32_t iVolume);
// 8-bit wave value for iVolume. Values past 255 (iVolume 19 and 20) are held at 255 rather than
// wrapped, so the two loudest settings are not quieter than 18.
int WaveValue(std::int32_t iVolume);

// Credit display text: at least two digits with leading zeros.
std::string FormatCredits(std::int32_t credits);

}  // namespace frontend
