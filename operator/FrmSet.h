#pragma once
// The settings and counters screen, opened modally from the test menu. The operator chooses
// here how the games on offer are kept up to date (AUTO: the periodic rotation; MANUAL: by
// hand), sets the rotation period, moves single games between the games in use and the available
// games, and resets the resettable credit counter together with every game's play count.
//
// Update mode, update period and total credits are copies that the test menu fills in before the
// screen is shown and takes back after it closes; exchanges and resets go to PARAMS2.DAT at
// once, through two views of the catalogue that belong to this screen.
//
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "operator/OperatorScreen.h"
#include "platform/CatalogTable.h"
#include "skin/SegmentLabel.h"
#include "skin/TextGrid.h"

namespace operator_screens {

class TFrmSet final : public OperatorScreen {
 public:
  // Menu items.
  static constexpr std::int32_t kItemUpdate = 1;
  static constexpr std::int32_t kItemPeriod = 2;
  static constexpr std::int32_t kItemManualSelection = 3;
  static constexpr std::int32_t kItemReset = 4;
  static constexpr std::int32_t kItemExit = 5;
  static constexpr std::int32_t kItems = 5;
  // Update mode.
  static constexpr std::int32_t kAuto = 1;
  static constexpr std::int32_t kManual = 2;
  // Periods 1..4: 30, 45, 60 and 90 days.
  static constexpr std::int32_t kPeriods = 4;
  // The confirm on RESET that resets: the sixth in a row.
  static constexpr std::int32_t kResetConfirms = 6;

  // Which game list the player-2 controls act on.
  enum class ListSide { InUse, Available };

  // catalogueFile is PARAMS2.DAT; both views are opened by FormCreate.
  TFrmSet(skin::Desktop& desktop, platform::EventLoop& loop, std::filesystem::path catalogueFile);
  ~TFrmSet() override;

  // The creation steps, once the skin is loaded: opens the two views and fills the lists, sets
  // up the displays and the highlight. A catalogue that cannot be opened is reported; the
  // screen then works without lists.
  void FormCreate();

  void WMInputEvent(std::uint32_t code, std::int32_t lParam) override;

  // Value displays by the labels' own event texts: LB_UP for the update mode, LB_PER for the
  // period. A value outside the range shows nothing new.
  void ShowUpdateMode();
  void ShowUpdatePeriod();
  // ZsCredits shows total credits, eight digits.
  void ShowTotalCredits();
  // Refills both lists from their views, keeping each view's current row marked.
  void RedrawGrids();

  // Errors of the table engine go here (default: the application's error report, not fatal).
  std::function<void(const std::string&)> OnError;

  // --- values, copied in and out by the test menu ---
  std::int32_t SelectedItem = 0;
  std::int32_t PreviousItem = 0;
  std::int32_t UpdateMode = 0;
  std::int32_t UpdatePeriod = 0;
  std::int32_t TotalCredits = 0;
  std::int32_t ResetPresses = 0;

  ListSide ActiveList() const { return activeList_; }

  // --- components ---
  platform::CatalogTable Table1;  // games in use, by name
  platform::CatalogTable Table2;  // available games, by name
  skin::TextGrid Grid1;
  skin::TextGrid Grid2;
  skin::SegmentLabel ZsCredits;

 private:
  // Also shows the lists afresh: play counts and groups may have changed since the last time.
  void OnActivate() override;
  void OnKeyPress(char key) override;
  void SkeCustomAction(int action);
  // One input, from the panel or the keyboard; a table-engine error stops it and is reported.
  void HandleInput(std::int32_t code);
  void Move(std::int32_t delta);
  void Step(std::int32_t delta);
  void Confirm();
  void ResetCounters();
  void ExchangeGames();
  void MakeListActive(ListSide side);
  void MoveInList(bool forward);
  void Report(const std::string& text);

  ListSide activeList_ = ListSide::InUse;
  // NAMEFILE of each row the grids show, to mark a view's new row without reading it again.
  std::vector<std::string> keys1_;
  std::vector<std::string> keys2_;
};

}  // namespace operator_screens
