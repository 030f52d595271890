#pragma once
// CALC.INI on disk: reading every key with its default, writing every key in file order (each
// save replaces the file atomically), and the derived coin rate. Main thread only.

#include <filesystem>
#include <string>

#include "frontend/settings/Settings.h"
#include "platform/IniFile.h"

namespace frontend {

class SettingsStore final {
 public:
  explicit SettingsStore(std::filesystem::path iniPath);
  const std::filesystem::path& Path() const { return ini_.Path(); }

  // Every key in order, missing or unreadable ones taking their defaults.
  void Load(Settings& s) const;
  // Every key in order; throws std::runtime_error("Unable to write to <file>") when the file
  // cannot be written.
  void Save(const Settings& s);

 private:
  platform::IniFile ini_;
};

// "dd/mm/yyyy", the short date format of the stored DtUpdate; the time of day is not kept.
std::string FormatShortDate(platform::DateTime t);
// Parses the short date; false when the text is not a valid date.
bool ParseShortDate(const std::string& text, platform::DateTime& out);

}  // namespace frontend
