/*
 * Loads and saves the [ZEDOD] settings by walking kSettingKeys, so both directions cover the same
 * keys in the same order. Integer keys go through their member pointer, and the one date key goes
 * through the short date text.
 */
#include "frontend/settings/SettingsStore.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace frontend {

SettingsStore::SettingsStore(std::filesystem::path iniPath) : ini_(std::move(iniPath)) {}

void SettingsStore::Load(Settings& s) const {
  const std::string section(kSettingsSection);
  for (const SettingKey& key : kSettingKeys) {
    const std::string name(key.name);
    if (key.type == KeyType::Integer) {
      s.*key.integer = ini_.ReadInteger(section, name, key.defaultValue);
      continue;
    }
    // A stored date that does not parse falls back to the default date text, which is parsed the
    // same way.
    platform::DateTime date = 0;
    if (!ParseShortDate(ini_.ReadString(section, name, std::string(kDefaultDtUpdate)), date))
      ParseShortDate(std::string(kDefaultDtUpdate), date);
    s.DtUpdate = date;
  }
}

void SettingsStore::Save(const Settings& s) {
  std::vector<std::pair<std::string, std::string>> keys;
  keys.reserve(kSettingKeys.size());
  for (const SettingKey& key : kSettingKeys) {
    std::string value =
        key.type == KeyType::Integer ? std::to_string(s.*key.integer) : FormatShortDate(s.DtUpdate);
    keys.emplace_back(std::string(key.name), std::move(value));
  }
  ini_.WriteSection(std::string(kSettingsSection), keys);
}

std::string FormatShortDate(platform::DateTime t) {
  int y = 0, m = 0, d = 0;
  platform::DecodeDate(t, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
  return buf;
}

bool ParseShortDate(const std::string& text, platform::DateTime& out) {
  int d = 0, m = 0, y = 0;
  char tail = 0;
  // The trailing %c only matches when more text follows the year, so a count of 4 rejects input
  // such as "01/01/1999x". Surrounding blanks are accepted.
  if (std::sscanf(text.c_str(), " %d/%d/%d %c", &d, &m, &y, &tail) != 3) return false;
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // February's table entry is 29, so non-leap years need this separate check: 29/02/1900 fails and
  // 29/02/2000 passes.
  if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
  out = platform::EncodeDate(y, m, d);
  return true;
}

}  // namespace frontend
