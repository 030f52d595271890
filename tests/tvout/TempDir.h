#pragma once
// The temporary folder of the tvout tests and the file helpers they use with it.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/TempDir.h"

namespace tvtest {

using ::test::TempDir;

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace tvtest
