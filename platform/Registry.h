#pragma once
// The registry of this system: one text file, $LUDRIX_ROOT/system.reg, in the REGEDIT4 style:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Quillon\Krt]
//   "Chipset"=dword:00000003
//   "VideoStandard"="PAL"
//
// Key and value names match without regard to case. Values of other types and lines the
// program does not know are kept as they are. A key is read when it is opened and written when
// it is closed ("lazy writing"): the file is read again, the key's changed values are put in,
// and the whole file is replaced atomically (temporary file, fsync, rename), so a power cut
// never leaves a torn file and other keys written meanwhile survive.
//
// Threads: main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Registry final {
 public:
  explicit Registry(std::filesystem::path file) : file_(std::move(file)) {}
  // $LUDRIX_ROOT/system.reg.
  static std::filesystem::path DefaultFile();
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
};

enum class CreateKey { No, Yes };

class RegistryKey final {
 public:
  // Opens key ("HKEY_LOCAL_MACHINE\Software\Quillon\Krt"). A missing key gives nullopt, or with
  // CreateKey::Yes an empty key that is written at Close.
  static std::optional<RegistryKey> Open(const Registry& registry, const std::string& key,
                                         CreateKey create);

  RegistryKey(RegistryKey&&) noexcept;
  RegistryKey& operator=(RegistryKey&&) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  // Closes; a failure to write here is swallowed, so call Close to learn of it.
  ~RegistryKey();

  // nullopt when the value is missing or not of that type (or its text is malformed).
  std::optional<std::uint32_t> ReadDword(const std::string& name) const;
  std::optional<std::string> ReadString(const std::string& name) const;
  void WriteDword(const std::string& name, std::uint32_t value);
  void WriteString(const std::string& name, const std::string& value);

  // Writes the changes, if any; throws std::runtime_error("Unable to write to <file>").
  void Close();

 private:
  struct Value {
    std::string name;
    std::string data;  // the text after '=', as in the file
  };
  RegistryKey(std::filesystem::path file, std::string key, std::vector<Value> values, bool dirty);
  const Value* Find(const std::string& name) const;
  void Put(const std::string& name, std::string data);

  std::filesystem::path file_;
  std::string key_;
  std::vector<Value> values_;
  std::vector<std::string> changed_;  // names written since opening, in order
  bool dirty_ = false;
  bool open_ = false;
};

}  // namespace platform
