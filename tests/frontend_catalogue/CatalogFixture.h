#pragma once
// Helpers shared by the catalogue tests: a fresh catalogue file in a temporary folder, filled
// with given rows through the table's own Insert, and walks that list a view's rows in order.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CatalogTable.h"
#include "tests/common/TempDir.h"

namespace test {

inline platform::CatalogRow Game(std::string namefile, std::string namegame, std::string group,
                                 int credits = 0, int coins = 0, int players = 1) {
  return platform::CatalogRow{std::move(namefile),
                              std::move(namegame),
                              std::move(group),
                              credits,
                              coins,
                              static_cast<std::int16_t>(players)};
}

// Creates the catalogue at path and inserts rows in the given order (which is rowid order).
inline void MakeCatalogue(const std::filesystem::path& path,
                          const std::vector<platform::CatalogRow>& rows) {
  platform::CatalogTable::Create(path);
  platform::CatalogTable t(path);
  t.Open();
  for (const auto& row : rows) {
    t.Insert();
    t.SetRow(row);
    t.Post();
  }
}

// NAMEFILE of every row from the first to the last.
inline std::vector<std::string> Walk(platform::CatalogTable& t) {
  std::vector<std::string> names;
  for (t.First(); !t.Eof(); t.Next()) names.push_back(t.NAMEFILE());
  return names;
}

// NAMEFILE of every row from the last to the first.
inline std::vector<std::string> WalkBack(platform::CatalogTable& t) {
  std::vector<std::string> names;
  for (t.Last(); !t.Bof(); t.Prior()) names.push_back(t.NAMEFILE());
  return names;
}

// The whole table, every row typed, in NAMEFILE order.
inline std::vector<platform::CatalogRow> AllRows(const std::filesystem::path& path) {
  platform::CatalogTable t(path);
  t.Open();
  std::vector<platform::CatalogRow> rows;
  for (t.First(); !t.Eof(); t.Next()) rows.push_back(t.Row());
  return rows;
}

}  // namespace test
