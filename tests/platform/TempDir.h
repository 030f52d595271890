#pragma once
// File helpers of the platform tests, and roots pointing into a fresh folder, so that drives and
// runtime objects of one test never meet those of another (tests run in parallel).

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Paths.h"
#include "tests/common/TempDir.h"

namespace platform::testing {

using ::test::TempDir;

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points LUDRIX_ROOT and LUDRIX_RUNTIME into a temporary folder for the test's lifetime.
class TempRoots final {
 public:
  TempRoots() {
    // Short names: socket paths must stay under 107 bytes.
    SetRoots({dir_.path() / "root", dir_.path() / "run"});
    std::filesystem::create_directories(dir_.path() / "root");
  }
  const std::filesystem::path& base() const { return dir_.path(); }
  std::filesystem::path root() const { return dir_.path() / "root"; }
  std::filesystem::path runtime() const { return dir_.path() / "run"; }

 private:
  TempDir dir_;
};

}  // namespace platform::testing
