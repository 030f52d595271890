// The settings screen on its own, over a real catalogue file: highlight, update mode and period
// with their displays, the RESET count, the two lists, exchanges written to the file, and what a
// table-engine error does.

#include <gtest/gtest.h>

#include "operator/FrmSet.h"
#include "platform/Sqlite.h"
#include "tests/operator/OperatorRig.h"

namespace {

using namespace input;
using operator_screens::TFrmSet;
using test::Look;
using test::LookOf;

// Background of the list that player two's controls act on; the other list shows kGrey.
constexpr skin::Color kYellow{255, 255, 0, 255};
constexpr skin::Color kGrey{128, 128, 128, 255};

// row.at throws on a short row, which fails the test instead of reading past the row.
std::vector<std::string> Column(const skin::TextGrid& grid, std::size_t column) {
  std::vector<std::string> cells;
  for (const auto& row : grid.Rows()) cells.push_back(row.at(column));
  return cells;
}

using Names = std::vector<std::string>;

// Group and play count of every game in the file, by NAMEFILE.
std::map<std::string, std::pair<std::string, int>> FileState(const std::filesystem::path& file) {
  // Keyed by NAMEFILE, so the comparison ignores row order. Two rows sharing a NAMEFILE would keep
  // only the last one.
  std::map<std::string, std::pair<std::string, int>> state;
  for (const auto& row : test::AllRows(file)) state[row.NAMEFILE] = {row.GROUP, row.CREDITS};
  return state;
}

class SettingsScreen : public ::testing::Test {
 protected:
  // The default game list is the rig's sample catalogue. Tests that need another list build their
  // own rig.
  explicit SettingsScreen(const std::vector<platform::CatalogRow>& games = test::SampleGames())
      : rig(games) {
    Set().Show();
  }
  TFrmSet& Set() { return rig.Set(); }
  void Input(std::int32_t code) { rig.Input(Set(), code); }
  // Moves only downward and relies on the highlight wrapping from 5 back to 1. The item must be
  // between 1 and 5, or the loop never ends.
  void GoTo(int item) {
    while (Set().SelectedItem != item) Input(kcP1Down);
  }
  test::OperatorRig rig;
};

TEST_F(SettingsScreen, CreationShowsTheListsAndLightsTheFirstItem) {
  EXPECT_EQ(Set().SelectedItem, 1);
  EXPECT_EQ(Set().PreviousItem, 1);
  EXPECT_EQ(LookOf(Set(), "BUT_1"), Look("LXtestSETSDWN", 20, 60, 180, 90));
  EXPECT_EQ(LookOf(Set(), "BUT_2"), Look("LXtestSETSUP", 20, 110, 430, 140));
  EXPECT_EQ(LookOf(Set(), "BUT_3"), Look("LXtestSETSUP", 20, 160, 400, 200));
  // Unlit, RESET shows the lower part of its own picture, 0,68 to 100,160. Lit, it shows the upper
  // part, 0,0 to 100,60.
  EXPECT_EQ(LookOf(Set(), "BUT_4"), Look("RESET", 0, 68, 100, 160));
  EXPECT_EQ(LookOf(Set(), "BUT_5"), Look("LXtestSETSUP", 20, 420, 120, 450));
  // Values still 0: the value labels show nothing.
  EXPECT_EQ(LookOf(Set(), "LB_UP"), "");
  EXPECT_EQ(LookOf(Set(), "LB_PER"), "");
  EXPECT_EQ(Set().ZsCredits.Bounds(), (skin::Rect{470, 380, 152, 29}));

  EXPECT_EQ(Set().Grid1.Bounds(), (skin::Rect{25, 205, 280, 150}));
  EXPECT_EQ(Set().Grid2.Bounds(), (skin::Rect{316, 205, 280, 150}));
  EXPECT_EQ(Set().Grid1.Columns()[0].caption, "Games in Use");
  EXPECT_EQ(Set().Grid2.Columns()[0].caption, "Available Games");
  EXPECT_EQ(Set().Grid1.Columns()[1].caption, "Credits");
  // Both lists are in name order, not NAMEFILE order. The in-use list is mm03, zz01, aa02 with
  // counts 30, 12 and 7, and the available list is cc05, dd06, bb04.
  EXPECT_EQ(Column(Set().Grid1, 0), (Names{"Astro Drift", "Galaxy Raid", "Metal Fist"}));
  EXPECT_EQ(Column(Set().Grid1, 1), (Names{"30", "12", "7"}));
  EXPECT_EQ(Column(Set().Grid2, 0), (Names{"Bubble Pop", "Cosmo Kart", "Neon Racer"}));
  EXPECT_EQ(Column(Set().Grid2, 1), (Names{"9", "1", "4"}));
  EXPECT_EQ(Set().Grid1.Background(), kYellow);
  EXPECT_EQ(Set().Grid2.Background(), kGrey);
  EXPECT_TRUE(rig.errors.empty());
}

// Each move must also clear ResetPresses, which every case first sets to 3. The panel input and
// its keyboard key must behave the same.
TEST_F(SettingsScreen, HighlightWrapsAndForgetsTheResetCount) {
  struct Case {
    int from;
    std::int32_t code;
    char key;
    int to;
  };
  const Case cases[] = {
      {1, kcP1Up, '8', 5}, {5, kcP1Down, '2', 1}, {3, kcP1Down, '2', 4}, {4, kcP1Up, '8', 3}};
  // Indexed by item number. Entries 0 and 4 are empty, because item 4 uses the RESET picture
  // instead of a rectangle of the background.
  const char* plain[] = {"", "20,60,180,90",  "20,110,430,140", "20,160,400,200",
                         "", "20,420,120,450"};
  for (const Case& c : cases) {
    for (bool keyboard : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (keyboard ? " by key" : ""));
      GoTo(c.from);
      Set().ResetPresses = 3;
      if (keyboard)
        rig.Key(c.key);
      else
        Input(c.code);
      EXPECT_EQ(Set().SelectedItem, c.to);
      EXPECT_EQ(Set().ResetPresses, 0);
      const std::string to = "BUT_" + std::to_string(c.to);
      const std::string from = "BUT_" + std::to_string(c.from);
      if (c.to == 4)
        EXPECT_EQ(LookOf(Set(), to), Look("RESET", 0, 0, 100, 60));
      else
        EXPECT_EQ(LookOf(Set(), to), std::string("LXtestSETSDWN ") + plain[c.to]);
      if (c.from == 4)
        EXPECT_EQ(LookOf(Set(), from), Look("RESET", 0, 68, 100, 160));
      else
        EXPECT_EQ(LookOf(Set(), from), std::string("LXtestSETSUP ") + plain[c.from]);
    }
  }
}

// UpdateMode wraps between 1 and 2 in both directions, and UpdatePeriod wraps between 1 and 4. The
// label must show the new value at once.
TEST_F(SettingsScreen, UpdateModeAndPeriodWrapAndShowThemselves) {
  const std::string autoLook = Look("LXtestBMPS", 2, 160, 130, 190);
  const std::string manualLook = Look("LXtestBMPS", 176, 160, 330, 190);
  const std::string days[] = {
      "", Look("LXtestBMPS", 20, 230, 190, 255), Look("LXtestBMPS", 218, 230, 395, 260),
      Look("LXtestBMPS", 20, 300, 190, 330), Look("LXtestBMPS", 218, 300, 395, 330)};
  struct Case {
    int item;
    int from;
    std::int32_t code;
    int to;
    std::string look;
  };
  const Case cases[] = {
      {1, 1, kcP1Right, 2, manualLook}, {1, 2, kcP1Right, 1, autoLook},
      {1, 1, kcP1Left, 2, manualLook},  {1, 2, kcP1Left, 1, autoLook},
      {2, 4, kcP1Right, 1, days[1]},    {2, 1, kcP1Left, 4, days[4]},
      {2, 1, kcP1Right, 2, days[2]},    {2, 2, kcP1Right, 3, days[3]},
      {2, 4, kcP1Left, 3, days[3]},
  };
  for (const Case& c : cases) {
    for (bool keyboard : {false, true}) {
      SCOPED_TRACE(testing::Message() << "item " << c.item << ": " << c.from << " -> " << c.to
                                      << (keyboard ? " by key" : ""));
      GoTo(c.item);
      // A reference to the field lets each case set the starting value directly. The other field
      // must stay untouched.
      int& value = c.item == 1 ? Set().UpdateMode : Set().UpdatePeriod;
      const int& other = c.item == 1 ? Set().UpdatePeriod : Set().UpdateMode;
      const int otherBefore = other;
      value = c.from;
      if (keyboard)
        rig.Key(c.code == kcP1Left ? '4' : '6');
      else
        Input(c.code);
      EXPECT_EQ(value, c.to);
      EXPECT_EQ(other, otherBefore);
      EXPECT_EQ(LookOf(Set(), c.item == 1 ? "LB_UP" : "LB_PER"), c.look);
    }
  }
}

// Left and right on items 3, 4 and 5 must not reach UpdateMode or UpdatePeriod.
TEST_F(SettingsScreen, LeftAndRightChangeNothingOnTheOtherItems) {
  Set().UpdateMode = 1;
  Set().UpdatePeriod = 2;
  for (int item : {3, 4, 5}) {
    GoTo(item);
    Input(kcP1Left);
    Input(kcP1Right);
  }
  EXPECT_EQ(Set().UpdateMode, 1);
  EXPECT_EQ(Set().UpdatePeriod, 2);
}

TEST_F(SettingsScreen, SixConfirmsInARowOnResetClearTheCounters) {
  struct Case {
    const char* name;
    int confirmsBefore;  // then the highlight leaves and comes back, when moved is set
    bool moved;
    int confirmsAfter;
    bool reset;
  };
  // Moving away restarts the count. Three confirms, a move, then five more make eight in total but
  // do not reset, while four, a move, then six do. A seventh confirm leaves everything at zero.
  const Case cases[] = {
      {"five confirms", 5, false, 0, false},
      {"six confirms", 6, false, 0, true},
      {"seven confirms", 7, false, 0, true},
      {"moving away starts the count again", 3, true, 5, false},
      {"moving away then six", 4, true, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig per case, because a reset in an earlier case would leave the shared catalogue at
    // zero.
    test::OperatorRig fresh;
    TFrmSet& set = fresh.Set();
    set.Show();
    set.TotalCredits = 1234;
    // The display is eight zero-padded digits, so 1234 shows as "00001234".
    set.ShowTotalCredits();
    const auto before = FileState(fresh.catalogue);
    auto go = [&](int item) {
      while (set.SelectedItem != item) fresh.Input(set, kcP1Down);
    };
    go(TFrmSet::kItemReset);
    for (int i = 0; i < c.confirmsBefore; ++i) fresh.Input(set, kcStart1);
    if (c.moved) {
      fresh.Input(set, kcP1Down);
      fresh.Input(set, kcP1Up);
    }
    for (int i = 0; i < c.confirmsAfter; ++i) fresh.Input(set, kcStart1);
    if (c.reset) {
      EXPECT_EQ(set.TotalCredits, 0);
      EXPECT_EQ(set.ZsCredits.Caption(), "00000000");
      // A reset sets every CREDITS to 0 but keeps each game's GROUP.
      for (const auto& [name, state] : FileState(fresh.catalogue)) {
        EXPECT_EQ(state.second, 0) << name;
        EXPECT_EQ(state.first, before.at(name).first) << name;
      }
      EXPECT_EQ(Column(set.Grid1, 1), (Names{"0", "0", "0"}));
      EXPECT_EQ(Column(set.Grid2, 1), (Names{"0", "0", "0"}));
    } else {
      EXPECT_EQ(set.TotalCredits, 1234);
      EXPECT_EQ(set.ZsCredits.Caption(), "00001234");
      EXPECT_EQ(FileState(fresh.catalogue), before);
    }
    EXPECT_TRUE(fresh.errors.empty());
  }
}

// dd06 (Cosmo Kart) comes second in the name-ordered available list, after cc05 (Bubble Pop).
TEST_F(SettingsScreen, ATableErrorStopsTheResetWhereItFailedAndIsReported) {
  // The engine refuses to change one available game, the second in its list.
  {
    // The inner scope closes this second connection before the screen writes to the file.
    platform::sqlite::Database db(rig.catalogue, platform::sqlite::OpenMode::ReadWrite);
    db.Exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON PARAMS2 WHEN old.NAMEFILE = 'dd06' "
        "BEGIN SELECT RAISE(ABORT, 'record locked'); END;");
  }
  Set().TotalCredits = 50;
  GoTo(TFrmSet::kItemReset);
  for (int i = 0; i < 6; ++i) Input(kcStart1);

  ASSERT_EQ(rig.errors.size(), 1u);
  EXPECT_NE(rig.errors[0].find("record locked"), std::string::npos) << rig.errors[0];
  // The in-memory total is cleared even though the catalogue reset stopped partway.
  EXPECT_EQ(Set().TotalCredits, 0);
  // Available games come first: the one before the failing row is posted and stays changed;
  // the rest, and every game in use, are untouched.
  const auto state = FileState(rig.catalogue);
  EXPECT_EQ(state.at("cc05").second, 0);
  EXPECT_EQ(state.at("dd06").second, 1);
  EXPECT_EQ(state.at("bb04").second, 4);
  EXPECT_EQ(state.at("mm03").second, 30);
  EXPECT_EQ(state.at("zz01").second, 12);
  EXPECT_EQ(state.at("aa02").second, 7);
  // The grid matches the file: Bubble Pop is at 0, while Cosmo Kart and Neon Racer keep 1 and 4.
  EXPECT_EQ(Column(Set().Grid2, 1), (Names{"0", "1", "4"}));

  // The screen goes on working: once the engine accepts the row, the next confirm resets all.
  {
    platform::sqlite::Database db(rig.catalogue, platform::sqlite::OpenMode::ReadWrite);
    db.Exec("DROP TRIGGER refuse;");
  }
  // A single confirm is enough: as the seven-confirm case shows, the count stays past six. No new
  // error is reported.
  Input(kcStart1);
  EXPECT_EQ(rig.errors.size(), 1u);
  for (const auto& [name, s] : FileState(rig.catalogue)) EXPECT_EQ(s.second, 0) << name;
}

// Galaxy Raid (zz01) and Cosmo Kart (dd06) change places. Row 1 of each list is chosen before
// kcStart2 exchanges them.
TEST_F(SettingsScreen, ManualExchangeIsWrittenToTheCatalogueAtOnce) {
  Set().UpdateMode = TFrmSet::kManual;
  GoTo(TFrmSet::kItemManualSelection);
  Input(kcP2Down);   // games in use: Galaxy Raid
  Input(kcP2Right);  // the available list becomes the active one
  Input(kcP2Down);   // available: Cosmo Kart, whose group is GR3
  EXPECT_EQ(Set().Grid1.CurrentRow(), 1);
  EXPECT_EQ(Set().Grid2.CurrentRow(), 1);
  Input(kcStart2);

  const auto state = FileState(rig.catalogue);
  EXPECT_EQ(state.at("zz01").first, "GR2");  // taken out of use: always GR2
  EXPECT_EQ(state.at("dd06").first, "GR1");
  // The exchange rewrites groups only and adds no row.
  EXPECT_EQ(state.size(), 6u);
  // Both lists are shown again in name order, which puts Cosmo Kart between Astro Drift and Metal
  // Fist.
  EXPECT_EQ(Column(Set().Grid1, 0), (Names{"Astro Drift", "Cosmo Kart", "Metal Fist"}));
  EXPECT_EQ(Column(Set().Grid2, 0), (Names{"Bubble Pop", "Galaxy Raid", "Neon Racer"}));
  // The games-in-use list shows its first game.
  EXPECT_EQ(Set().Grid1.CurrentRow(), 0);
  // Table1 follows the grid back to row 0, which is Astro Drift, mm03.
  EXPECT_EQ(Set().Table1.NAMEFILE(), "mm03");
  EXPECT_TRUE(rig.errors.empty());
}

// In auto mode the lists can still be browsed, but kcStart2 writes nothing.
TEST_F(SettingsScreen, InAutoModeTheListsBrowseButNothingIsExchanged) {
  Set().UpdateMode = TFrmSet::kAuto;
  GoTo(TFrmSet::kItemManualSelection);
  const auto before = FileState(rig.catalogue);
  Input(kcP2Right);
  EXPECT_EQ(Set().ActiveList(), TFrmSet::ListSide::Available);
  EXPECT_EQ(Set().Grid1.Background(), kGrey);
  EXPECT_EQ(Set().Grid2.Background(), kYellow);
  Input(kcP2Down);
  Input(kcP2Down);
  // The cursor stops at row 2 instead of wrapping, and Table2 moves with it to Neon Racer, bb04.
  Input(kcP2Down);  // past the last game: stays on it
  EXPECT_EQ(Set().Grid2.CurrentRow(), 2);
  EXPECT_EQ(Set().Table2.NAMEFILE(), "bb04");
  Input(kcP2Up);
  EXPECT_EQ(Set().Grid2.CurrentRow(), 1);
  Input(kcStart2);
  EXPECT_EQ(FileState(rig.catalogue), before);
  Input(kcP2Left);
  EXPECT_EQ(Set().Grid1.Background(), kYellow);
  EXPECT_EQ(Set().Grid2.Background(), kGrey);
  // Each list keeps its own row: Grid2 is still on row 1 after the active side goes back to the
  // in-use list.
  Input(kcP2Up);  // before the first game: stays on it
  EXPECT_EQ(Set().Grid1.CurrentRow(), 0);
  EXPECT_EQ(Set().Grid2.CurrentRow(), 1);
}

// Items 1, 2, 4 and 5 are every item except manual selection. On each of them player two's
// controls must leave the active side, the row and the file unchanged, and must not close the
// screen.
TEST_F(SettingsScreen, PlayerTwoControlsActOnlyOnManualSelection) {
  Set().UpdateMode = TFrmSet::kManual;
  const auto before = FileState(rig.catalogue);
  for (int item : {1, 2, 4, 5}) {
    SCOPED_TRACE(item);
    GoTo(item);
    for (std::int32_t code : {kcP2Right, kcP2Down, kcStart2}) Input(code);
    EXPECT_EQ(Set().ActiveList(), TFrmSet::ListSide::InUse);
    EXPECT_EQ(Set().Grid1.CurrentRow(), 0);
    EXPECT_EQ(Set().Grid2.Background(), kGrey);
    EXPECT_TRUE(Set().Visible());
  }
  EXPECT_EQ(FileState(rig.catalogue), before);
}

TEST_F(SettingsScreen, TheKeyboardCannotMoveInTheListsOrExchange) {
  Set().UpdateMode = TFrmSet::kManual;
  GoTo(TFrmSet::kItemManualSelection);
  const auto before = FileState(rig.catalogue);
  // The panel's player-2 keys on a PC keyboard, and the start keys.
  for (char key : {'d', 'g', 'r', 'f', 'D', 'G', 'R', 'F', '1', '3'}) rig.Key(key);
  EXPECT_EQ(Set().SelectedItem, TFrmSet::kItemManualSelection);
  EXPECT_EQ(Set().ActiveList(), TFrmSet::ListSide::InUse);
  EXPECT_EQ(Set().Grid1.CurrentRow(), 0);
  EXPECT_EQ(FileState(rig.catalogue), before);
}

TEST_F(SettingsScreen, ExitClosesAndTheScreenReopensOnExit) {
  GoTo(TFrmSet::kItemExit);
  rig.Key('S');
  EXPECT_FALSE(Set().Visible());
  Set().Show();
  // SelectedItem survives Hide and Show, so the screen reopens with EXIT lit.
  EXPECT_EQ(Set().SelectedItem, TFrmSet::kItemExit);
  EXPECT_EQ(LookOf(Set(), "BUT_5"), Look("LXtestSETSDWN", 20, 420, 120, 450));
}

TEST_F(SettingsScreen, ConfirmOnOtherItemsChangesNothing) {
  Set().UpdateMode = TFrmSet::kManual;
  Set().TotalCredits = 8;
  const auto before = FileState(rig.catalogue);
  // kcStart1 on items 1 to 3 does nothing. On manual selection, only kcStart2 exchanges.
  for (int item : {1, 2, 3}) {
    GoTo(item);
    Input(kcStart1);
  }
  EXPECT_EQ(Set().UpdateMode, TFrmSet::kManual);
  EXPECT_EQ(Set().TotalCredits, 8);
  EXPECT_TRUE(Set().Visible());
  EXPECT_EQ(FileState(rig.catalogue), before);
}

TEST_F(SettingsScreen, ListsAreShownAfreshWhenTheScreenOpensAgain) {
  Set().Hide();
  {
    // The main form counts a play meanwhile.
    platform::CatalogTable other(rig.catalogue);
    // This separate table object changes mm03's count from 30 to 31 while the screen is hidden.
    // The loop assumes mm03 is present.
    other.Open();
    while (other.NAMEFILE() != "mm03") other.Next();
    other.Edit();
    other.SetCREDITS(31);
    other.Post();
  }
  Set().Show();
  // Show reads the catalogue again, so the new count appears.
  EXPECT_EQ(Column(Set().Grid1, 1), (Names{"31", "12", "7"}));
}

class EmptyList : public ::testing::TestWithParam<const char*> {};

TEST_P(EmptyList, ExchangeDoesNothingAndAddsNoRecord) {
  const std::string emptyGroup = GetParam();
  std::vector<platform::CatalogRow> games;
  // With "GR1", a GR1 game gives true != true, which is false, so it is dropped and the in-use
  // list is empty. With "GR2" only GR1 games stay, so the available list is empty.
  for (const auto& g : test::SampleGames())
    if ((g.GROUP == "GR1") != (emptyGroup == "GR1")) games.push_back(g);
  test::OperatorRig rig(games);
  TFrmSet& set = rig.Set();
  set.Show();
  set.UpdateMode = TFrmSet::kManual;
  while (set.SelectedItem != TFrmSet::kItemManualSelection) rig.Input(set, kcP1Down);
  const auto before = FileState(rig.catalogue);
  // An exchange is tried with each list active. With one side empty, no group is rewritten and no
  // error is reported.
  rig.Input(set, kcStart2);
  rig.Input(set, kcP2Right);
  rig.Input(set, kcStart2);
  EXPECT_EQ(FileState(rig.catalogue), before);
  EXPECT_TRUE(rig.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(GamesInUseOrAvailable, EmptyList, ::testing::Values("GR1", "GR2"));

TEST(SettingsScreenWithoutCatalogue, ReportsTheErrorAndStillWorks) {
  test::TempDir dir;
  platform::VirtualClock clock;
  platform::EventLoop loop(clock, platform::EventLoop::Time::Virtual);
  skin::Desktop desktop;
  // The file's directory does not exist either.
  TFrmSet set(desktop, loop, dir.path() / "missing" / "PARAMS2.DAT");
  std::vector<std::string> errors;
  set.OnError = [&](const std::string& text) { errors.push_back(text); };
  set.Skin().Load(test::SourceSkin("settings"), "settings");
  set.FormCreate();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("PARAMS2.DAT"), std::string::npos) << errors[0];
  EXPECT_TRUE(set.Grid1.Rows().empty());
  EXPECT_TRUE(set.Grid2.Rows().empty());

  set.Show();
  set.UpdateMode = TFrmSet::kManual;
  auto input = [&](std::int32_t code) {
    loop.PostMessage(set.Handle(), WM_INPUTEVENT, code, kReportKey);
    loop.ProcessPending();
  };
  // Two moves down from item 1 land on manual selection, item 3.
  input(kcP1Down);
  input(kcP1Down);
  EXPECT_EQ(set.SelectedItem, TFrmSet::kItemManualSelection);
  for (std::int32_t code : {kcP2Down, kcP2Up, kcStart2}) input(code);
  // The exchange attempts must not create the missing directory.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  input(kcP1Down);
  // Item 4 is RESET. The total is still cleared, and the failed catalogue writes add at least one
  // more error.
  for (int i = 0; i < 6; ++i) input(kcStart1);
  EXPECT_EQ(set.TotalCredits, 0);
  EXPECT_GE(errors.size(), 2u);  // the reset could not reach the catalogue
  // One more move reaches EXIT, item 5, and a confirm there closes the screen.
  input(kcP1Down);
  input(kcStart1);
  EXPECT_FALSE(set.Visible());
}

}  // namespace
