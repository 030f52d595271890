#pragma once
// A game's NAMEFILE becomes the names of its recognition files, so only a plain short name is
// taken: nothing that could climb out of the folder or name another file.

#include <string_view>

namespace emulink {

// 1 to 8 ASCII letters, digits or underscores.
constexpr bool IsPlainGameName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace emulink
