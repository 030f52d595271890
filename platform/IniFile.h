#pragma once
// Profile (INI) files with the Windows semantics: sections and keys are matched without regard
// to case, a missing key reads as the caller's default, and content the program does not know is
// kept. Every write replaces the file atomically (temporary file, fsync, rename).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform {

class IniFile final {
 public:
  explicit IniFile(std::filesystem::path path);
  const std::filesystem::path& Path() const { return path_; }

  // Main thread. Reads the file as it is on disk now.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // Integer as the profile functions read it: decimal (optionally signed) or 0x hex prefix;
  // anything else gives def.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // Writes one key; throws std::runtime_error("Unable to write to <file>") on failure.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  // Writes several keys of one section in one atomic replacement (same error).
  void WriteSection(const std::string& section,
                    const std::vector<std::pair<std::string, std::string>>& keys);

 private:
  std::filesystem::path path_;
};

}  // namespace platform
