#include "operator/FrmSet.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "input/InputCodes.h"
#include "platform/ErrorReport.h"

namespace operator_screens {

namespace {

using namespace input;

const skin::Rect kGrid1Bounds{25, 205, 280, 150};
const skin::Rect kGrid2Bounds{316, 205, 280, 150};
constexpr int kNameColumnWidth = 160;
// Bold rows and headers 16 pixels high.
const skin::FontSpec kGridFont{"DejaVuSans-Bold", 12};
constexpr skin::Color kActiveColor{255, 255, 0, 255};      // yellow: the list the controls move
constexpr skin::Color kInactiveColor{128, 128, 128, 255};  // grey
const skin::Rect kCreditsBounds{470, 380, 152, 29};
constexpr int kCreditDigits = 8;

std::string EightDigits(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", static_cast<int>(value));
  return text;
}

void OpenView(platform::CatalogTable& table, platform::CatalogFilter filter) {
  table.SetFilter(std::move(filter));
  table.SetFiltered(platform::Filtering::On);
  table.SelectIndex(platform::kIndexNameGame);
  table.Open();
}

// Fills a grid with a view's rows (name, play count) and marks the view's current row; the view
// ends on the row it stood on. Returns the NAMEFILE of each row shown.
std::vector<std::string> FillGrid(platform::CatalogTable& table, skin::TextGrid& grid) {
  std::vector<std::string> keys;
  if (!table.Active()) {
    grid.SetRows({});
    return keys;
  }
  const std::string current = table.HasRow() ? table.NAMEFILE() : std::string();
  std::vector<std::vector<std::string>> rows;
  int currentIndex = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    keys.push_back(table.NAMEFILE());
    if (keys.back() == current) currentIndex = static_cast<int>(rows.size());
    rows.push_back({table.NAMEGAME(), std::to_string(table.CREDITS())});
  }
  table.First();
  for (int i = 0; i < currentIndex; ++i) table.Next();
  grid.SetRows(std::move(rows));
  grid.SetCurrentRow(currentIndex);
  return keys;
}

}  // namespace

TFrmSet::TFrmSet(skin::Desktop& desktop, platform::EventLoop& loop,
                 std::filesystem::path catalogueFile)
    : OperatorScreen(desktop, loop),
      Table1(catalogueFile),
      Table2(catalogueFile),
      Grid1(kGrid1Bounds),
      Grid2(kGrid2Bounds),
      ZsCredits(kCreditDigits, kCreditsBounds) {
  for (skin::TextGrid* grid : {&Grid1, &Grid2}) {
    grid->SetFont(kGridFont);
    AddWidget(*grid);
  }
  Grid1.SetColumns({{"Games in Use", kNameColumnWidth}, {"Credits", 0}});
  Grid2.SetColumns({{"Available Games", kNameColumnWidth}, {"Credits", 0}});
  Grid1.SetBackground(kActiveColor);
  Grid2.SetBackground(kInactiveColor);
  ZsCredits.SetCaption(EightDigits(0));
  ZsCredits.SetColors(kCounterLit, kCounterUnlit, kCounterBackground);
  AddWidget(ZsCredits);
  Skin().OnCustomAction = [this](int action) { SkeCustomAction(action); };
  OnError = [](const std::string& text) { platform::ShowError(text, platform::Fatal::No); };
}

TFrmSet::~TFrmSet() {
  Skin().OnCustomAction = nullptr;
}

void TFrmSet::FormCreate() {
  try {
    OpenView(Table1, platform::CatalogFilter::InUse());
    OpenView(Table2, platform::CatalogFilter::Available());
    RedrawGrids();
  } catch (const std::exception& e) {
    // Without the catalogue the lists stay empty; the rest of the screen still works.
    Report(e.what());
  }
  ShowUpdateMode();
  ShowUpdatePeriod();
  ResetPresses = 0;
  for (int n = kItemPeriod; n <= kItemExit; ++n)
    Skin().RunEvent(Skin().Find(ButtonName(n)), skin::Event::Leave);
  if (Skin().Find(ButtonName(kItemUpdate))) {
    SelectedItem = PreviousItem = kItemUpdate;
    if (RedrawHighlight(Skin(), PreviousItem, SelectedItem)) PreviousItem = SelectedItem;
  }
  ZsCredits.SetPosition(kCreditsBounds.left, kCreditsBounds.top);
}

void TFrmSet::ShowUpdateMode() {
  Skin().RunEventByIndex(Skin().Find("LB_UP"), UpdateMode);
}

void TFrmSet::ShowUpdatePeriod() {
  Skin().RunEventByIndex(Skin().Find("LB_PER"), UpdatePeriod);
}

void TFrmSet::ShowTotalCredits() {
  ZsCredits.SetCaption(EightDigits(TotalCredits));
}

void TFrmSet::RedrawGrids() {
  keys1_ = FillGrid(Table1, Grid1);
  keys2_ = FillGrid(Table2, Grid2);
}

void TFrmSet::OnActivate() {
  OperatorScreen::OnActivate();
  try {
    RedrawGrids();
  } catch (const std::exception& e) {
    Report(e.what());
  }
}

void TFrmSet::SkeCustomAction(int) {
  // BUT_1's Leave text raises an action; nothing on this screen answers it.
}

void TFrmSet::OnKeyPress(char key) {
  // The keyboard has the menu keys only: it cannot move in the lists or exchange games.
  if (auto code = MenuKeyCode(key)) HandleInput(*code);
}

void TFrmSet::WMInputEvent(std::uint32_t code, std::int32_t) {
  // Any report kind: this screen is in front of everything while it is shown.
  HandleInput(static_cast<std::int32_t>(code));
}

void TFrmSet::HandleInput(std::int32_t code) {
  try {
    switch (code) {
      case kcP1Up:
        Move(-1);
        break;
      case kcP1Down:
        Move(+1);
        break;
      case kcP1Left:
        Step(-1);
        break;
      case kcP1Right:
        Step(+1);
        break;
      case kcStart1:
        Confirm();
        break;
      case kcP2Left:
        if (SelectedItem == kItemManualSelection) MakeListActive(ListSide::InUse);
        break;
      case kcP2Right:
        if (SelectedItem == kItemManualSelection) MakeListActive(ListSide::Available);
        break;
      case kcP2Up:
        if (SelectedItem == kItemManualSelection) MoveInList(false);
        break;
      case kcP2Down:
        if (SelectedItem == kItemManualSelection) MoveInList(true);
        break;
      case kcStart2:
        if (SelectedItem == kItemManualSelection && UpdateMode == kManual) ExchangeGames();
        break;
      default:
        break;  // coins and every other input mean nothing here
    }
  } catch (const std::exception& e) {
    // A table-engine error stops the operation where it failed; rows already posted stay
    // changed. The failed step's edit is dropped so the lists keep working.
    for (platform::CatalogTable* table : {&Table1, &Table2}) {
      if (table->State() == platform::TableState::Edit ||
          table->State() == platform::TableState::Insert)
        table->Cancel();
    }
    Report(e.what());
    try {
      RedrawGrids();
    } catch (const std::exception& again) {
      Report(again.what());
    }
  }
}

void TFrmSet::Move(std::int32_t delta) {
  ResetPresses = 0;
  if (delta < 0)
    SelectedItem = SelectedItem <= 1 ? kItems : SelectedItem - 1;
  else
    SelectedItem = SelectedItem >= kItems ? 1 : SelectedItem + 1;
  if (RedrawHighlight(Skin(), PreviousItem, SelectedItem)) PreviousItem = SelectedItem;
}

void TFrmSet::Step(std::int32_t delta) {
  if (SelectedItem == kItemUpdate) {
    UpdateMode = Wrap(UpdateMode, delta, kAuto, kManual);
    ShowUpdateMode();
  } else if (SelectedItem == kItemPeriod) {
    UpdatePeriod = Wrap(UpdatePeriod, delta, 1, kPeriods);
    ShowUpdatePeriod();
  }
}

void TFrmSet::Confirm() {
  switch (SelectedItem) {
    case kItemUpdate:
      ShowUpdateMode();
      break;
    case kItemExit:
      Close();
      break;
    case kItemReset:
      ++ResetPresses;
      if (ResetPresses >= kResetConfirms) ResetCounters();
      break;
    default:
      break;
  }
}

void TFrmSet::ResetCounters() {
  TotalCredits = 0;
  ShowTotalCredits();
  // Available games first, then the games in use.
  for (platform::CatalogTable* table : {&Table2, &Table1}) {
    table->First();
    while (!table->Eof() && table->HasRow()) {
      table->Edit();
      table->SetCREDITS(0);
      table->Post();
      table->Next();
    }
  }
  RedrawGrids();
}

void TFrmSet::ExchangeGames() {
  // With either list empty there is nothing to exchange, and no row may be added.
  if (!Table1.HasRow() || !Table2.HasRow()) return;
  // The game leaving the games in use always becomes an ordinary available game.
  Table1.Edit();
  Table1.SetGROUP(platform::kGroupAvailable);
  Table1.Post();
  Table2.Edit();
  Table2.SetGROUP(platform::kGroupInUse);
  Table2.Post();
  Table1.First();
  RedrawGrids();
}

void TFrmSet::MakeListActive(ListSide side) {
  activeList_ = side;
  Grid1.SetBackground(side == ListSide::InUse ? kActiveColor : kInactiveColor);
  Grid2.SetBackground(side == ListSide::Available ? kActiveColor : kInactiveColor);
  Grid1.Repaint();
  Grid2.Repaint();
}

void TFrmSet::MoveInList(bool forward) {
  const bool inUse = activeList_ == ListSide::InUse;
  platform::CatalogTable& table = inUse ? Table1 : Table2;
  skin::TextGrid& grid = inUse ? Grid1 : Grid2;
  const std::vector<std::string>& keys = inUse ? keys1_ : keys2_;
  // A catalogue that could not be opened was reported when the screen was made.
  if (!table.Active()) return;
  if (forward)
    table.Next();
  else
    table.Prior();
  if (!table.HasRow()) return;
  const std::string current = table.NAMEFILE();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == current) {
      grid.SetCurrentRow(static_cast<int>(i));
      return;
    }
  }
  // The list changed under the view: show it afresh.
  RedrawGrids();
}

void TFrmSet::Report(const std::string& text) {
  if (OnError) OnError(text);
}

}  // namespace operator_screens
