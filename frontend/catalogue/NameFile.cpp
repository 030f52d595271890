#include "frontend/catalogue/NameFile.h"

#include <algorithm>

#include "platform/CatalogTable.h"

namespace frontend {

bool IsValidNameFile(std::string_view name) {
  if (name.empty() || name.size() > platform::kNameFileSize) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    // Spelled out rather than std::isalnum, whose answer depends on the locale.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace frontend
