#pragma once
// A fresh temporary folder per test, removed with everything in it afterwards. Tests run in
// parallel, so each one writes its files, drives and sockets into a folder of its own.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace test {

class TempDir final {
 public:
  TempDir() {
    // A short name: sockets are made in these folders and their paths must stay under 107 bytes.
    std::string tmpl = (std::filesystem::temp_directory_path() / "lx-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + tmpl);
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test
