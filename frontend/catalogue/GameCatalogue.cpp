#include "frontend/catalogue/GameCatalogue.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace frontend {

using platform::CatalogError;
using platform::CatalogField;
using platform::CatalogFilter;
using platform::CatalogTable;
using platform::Filtering;
using platform::IndexOptions;

namespace {

constexpr int kGamesPerRotation = 10;
constexpr std::array<int, 4> kPeriodDays{30, 45, 60, 90};

// Takes the least played games in use out of use. The view moves to its last row before every
// game, so the pass does not depend on where a post leaves the view.
void RetireLeastPlayed(CatalogTable& table, std::int32_t level) {
  table.SetFiltered(Filtering::On);
  table.SelectIndex(platform::kIndexCredits);
  for (int i = 0; i < kGamesPerRotation; ++i) {
    table.Last();
    if (!table.HasRow()) break;  // fewer games in use than a whole rotation
    table.Edit();
    table.SetGROUP(platform::kGroupAvailable);
    table.SetCOINS(level);
    table.Post();
  }
}

// Brings back the games of group "GR2" taken out of use longest ago (lowest COINS). Only that
// exact group returns; other values mark games the operator set aside.
void ReturnLongestRetired(CatalogTable& table) {
  table.Close();
  table.SetFiltered(Filtering::Off);
  // The index is rebuilt so the order reflects the COINS just written; a missing index is
  // simply added, and one that cannot be added is left as it is.
  try {
    table.DeleteIndex("ICOINS");
  } catch (const std::exception&) {
    // no index to delete: nothing to rebuild
  }
  try {
    table.AddIndex(platform::kIndexCoins, CatalogField::COINS, IndexOptions::CaseInsensitive);
  } catch (const std::exception&) {
    // the index exists already; it is only selected below
  }
  table.SelectIndex(platform::kIndexCoins);
  table.Open();
  int returned = 0;
  // With the filter off a post leaves the row where it is (COINS does not change), so Next goes
  // on with the following row.
  for (table.First(); returned < kGamesPerRotation && !table.Eof(); table.Next()) {
    if (table.GROUP() != platform::kGroupAvailable) continue;
    table.Edit();
    table.SetCREDITS(0);
    table.SetGROUP(platform::kGroupInUse);
    table.Post();
    ++returned;
  }
  table.Close();
  table.Open();
}

}  // namespace

std::optional<MenuPage> PageFor(int pageStart) {
  for (const MenuPage& page : kMenuPages) {
    if (page.pageStart == pageStart) return page;
  }
  return std::nullopt;
}

int RowsBeforeButton(int n, int pageStart) {
  int rows = (n - 1) + (pageStart < 10 ? pageStart : pageStart - 10);
  return rows < 0 ? 0 : rows;
}

void OpenPage(CatalogTable& table, int pageStart) {
  std::optional<MenuPage> page = PageFor(pageStart);
  if (!page) throw std::invalid_argument("no menu page starts at " + std::to_string(pageStart));
  table.SelectIndex(page->index);
  table.First();
  for (int i = 0; i < page->skip; ++i) table.Next();
}

std::string ButtonCaption(const CatalogTable& table) {
  if (table.Eof()) return std::string(kPastEndCaption);
  return " " + table.NAMEGAME();
}

void PositionOnButton(CatalogTable& table, int n, int pageStart) {
  table.First();
  const int rows = RowsBeforeButton(n, pageStart);
  for (int i = 0; i < rows && !table.Eof(); ++i) table.Next();
}

std::optional<int> RotationPeriodDays(std::int32_t iUpdatePer) {
  if (iUpdatePer < 1 || iUpdatePer > static_cast<std::int32_t>(kPeriodDays.size())) {
    return std::nullopt;
  }
  return kPeriodDays[static_cast<std::size_t>(iUpdatePer - 1)];
}

void RotateGames(CatalogTable& table, Settings& settings, const platform::Clock& clock,
                 const std::function<void()>& saveSettings) {
  table.SetFilter(CatalogFilter::InUse());
  table.SetFiltered(Filtering::On);
  table.SelectIndex(platform::kIndexCredits);
  table.Open();
  if (settings.iUpdate == 1) {
    std::optional<int> period = RotationPeriodDays(settings.iUpdatePer);
    const platform::DateTime now = clock.LocalNow();
    const double today = std::floor(now);
    if (period && today - settings.DtUpdate >= *period) {
      settings.DtUpdate = now;
      RetireLeastPlayed(table, settings.iUpLevel);
      settings.iUpLevel += 1;
      ReturnLongestRetired(table);
    }
  }
  table.SetFiltered(Filtering::On);
  table.SelectIndex(platform::kIndexCredits);
  table.Open();
  table.Last();
  saveSettings();
}

namespace {

void AddOnePlay(CatalogTable& table) {
  try {
    table.Edit();
  } catch (const CatalogError&) {
    return;  // no current row (or no open view): there is no game to count
  }
  std::int32_t value = 0;
  try {
    const std::int32_t credits = table.CREDITS();
    // A count at the top of the field cannot be written one higher.
    if (credits < std::numeric_limits<std::int32_t>::max()) value = credits + 1;
  } catch (const CatalogError&) {
    // an unreadable count starts again from 0
  }
  for (std::int32_t attempt : {value, 0}) {
    try {
      table.SetCREDITS(attempt);
      table.Post();
      return;
    } catch (const CatalogError&) {
      // the value could not be written; 0 is tried once, then the edit is dropped
    }
  }
  table.Cancel();
}

}  // namespace

void CountGamePlay(CatalogTable& table, const std::function<void()>& saveSettings) {
  saveSettings();
  AddOnePlay(table);
  saveSettings();
}

}  // namespace frontend
