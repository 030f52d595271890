#pragma once
// The operator settings and counters kept in CALC.INI, section [ZEDOD]: one field per key, with
// the keys listed once, in file order, with their types and defaults. Only the main form reads and
// writes the file; the operator screens edit copies.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Clock.h"

namespace frontend {

struct Settings {
  std::int32_t iSysCounter = 0;
  std::int32_t iUserCounter = 0;
  std::int32_t iCredits = 0;
  std::int32_t iCoinCredits = 1;
  std::int32_t iParCredits = 1;
  std::int32_t iKhz15 = 0;
  std::int32_t iVolume = 5;
  std::int32_t iUpdate = 1;
  std::int32_t iUpdatePer = 1;
  platform::DateTime DtUpdate = 0;  // set from kDefaultDtUpdate when loaded
  std::int32_t iUpLevel = 1;
};

inline constexpr std::string_view kSettingsSection = "ZEDOD";
inline constexpr std::string_view kSettingsFile = "CALC.INI";
inline constexpr std::string_view kDefaultDtUpdate = "01/01/1999";

enum class KeyType { Integer, Date };

struct SettingKey {
  std::string_view name;
  KeyType type;
  std::int32_t Settings::*integer;  // null for the date
  std::int32_t defaultValue;
};

inline constexpr std::array<SettingKey, 11> kSettingKeys{{
    {"iSysCounter", KeyType::Integer, &Settings::iSysCounter, 0},
    {"iUserCounter", KeyType::Integer, &Settings::iUserCounter, 0},
    {"iCredits", KeyType::Integer, &Settings::iCredits, 0},
    {"iCoinCredits", KeyType::Integer, &Settings::iCoinCredits, 1},
    {"iParCredits", KeyType::Integer, &Settings::iParCredits, 1},
    {"iKhz15", KeyType::Integer, &Settings::iKhz15, 0},
    {"iVolume", KeyType::Integer, &Settings::iVolume, 5},
    {"iUpdate", KeyType::Integer, &Settings::iUpdate, 1},
    {"iUpdatePer", KeyType::Integer, &Settings::iUpdatePer, 1},
    {"DtUpdate", KeyType::Date, nullptr, 0},
    {"iUpLevel", KeyType::Integer, &Settings::iUpLevel, 1},
}};

}  // namespace frontend
