#pragma once
// The main menu's use of the game catalogue: which index and which rows each menu page shows,
// putting the view on the row of a menu button, the periodic game rotation that exchanges the
// least played games in use for the games taken out of use longest ago, and the per-game play
// count. Pure logic over a CatalogTable view; drawing the page is the main form's job.
//
// Main thread only, like every catalogue access.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/settings/Settings.h"
#include "platform/CatalogTable.h"
#include "platform/Clock.h"

namespace frontend {

// The "past the last row" caption of a menu button.
inline constexpr std::string_view kPastEndCaption = "  -->";

enum class TopTenBanners { Shown, Hidden };

// What one value of PageStart shows.
struct MenuPage {
  int pageStart;
  std::string_view index;  // catalogue index giving the page's order
  int skip;                // rows skipped before the first button
  TopTenBanners banners;   // TOPTEN and TOPTENDN: Hover text when shown, Leave text when hidden
  int pageEvent;           // event text run on PAGE: 1 Hover, 2 Leave, 3 Click, 4 RightClick
};

// The top-ten page (PageStart 0) then four alphabetical pages; the top-ten page and the first
// alphabetical page both show page number 1.
inline constexpr std::array<MenuPage, 5> kMenuPages{{
    {0, platform::kIndexCredits, 0, TopTenBanners::Shown, 1},
    {10, platform::kIndexNameGame, 0, TopTenBanners::Hidden, 1},
    {20, platform::kIndexNameGame, 10, TopTenBanners::Hidden, 2},
    {30, platform::kIndexNameGame, 20, TopTenBanners::Hidden, 3},
    {40, platform::kIndexNameGame, 30, TopTenBanners::Hidden, 4},
}};

// The page for PageStart (0, 10, 20, 30 or 40); nullopt for any other value.
std::optional<MenuPage> PageFor(int pageStart);

// Rows to move forward from the first row to reach button n (1..10) of the page at pageStart.
int RowsBeforeButton(int n, int pageStart);

// Selects the page's index, moves to the first row and skips the page's rows, ready to fill
// BUT_1 onwards (one Next per existing button). Throws std::invalid_argument for a PageStart
// that is not a page, and CatalogError from the table.
void OpenPage(platform::CatalogTable& table, int pageStart);

// The caption of the button for the row the view stands on: kPastEndCaption when the view is
// past its last row (Eof), else a blank followed by NAMEGAME.
std::string ButtonCaption(const platform::CatalogTable& table);

// Puts the view on the row of button n of the page at pageStart, in the view's current order.
// Past the end of the view it stands on the last row, so a button beyond the games acts on the
// last game of the page's order.
void PositionOnButton(platform::CatalogTable& table, int n, int pageStart);

// Rotation period in days for iUpdatePer 1..4 (30, 45, 60, 90); nullopt for other values, which
// define no period: the rotation then never runs.
std::optional<int> RotationPeriodDays(std::int32_t iUpdatePer);

// Opens the main menu's view and, when iUpdate is 1 and the period has passed since DtUpdate,
// runs the game rotation: the (up to) ten least played games in use leave with COINS = iUpLevel,
// iUpLevel grows by one, and the (up to) ten rows of GROUP "GR2" with the lowest COINS come back
// into use with CREDITS 0. Always leaves the view open, filtered on the games in use, ordered by
// iCredits on its last row, and calls saveSettings (which stores DtUpdate and iUpLevel).
// Errors of the index maintenance are ignored; other catalogue errors propagate.
void RotateGames(platform::CatalogTable& table, Settings& settings, const platform::Clock& clock,
                 const std::function<void()>& saveSettings);

// Adds one to CREDITS of the view's current row, saving the settings before and after. A value
// that cannot be read or written becomes 0; catalogue errors never leave this function (with no
// current row nothing is counted). Errors of saveSettings are the settings' own and propagate.
void CountGamePlay(platform::CatalogTable& table, const std::function<void()>& saveSettings);

}  // namespace frontend
