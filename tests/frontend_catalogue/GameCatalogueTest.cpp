/*
 * Exercises the catalogue front end against a real catalogue file written into a temporary folder:
 * menu pages and their button captions, placing the view on a pressed button, rotating games
 * between group GR1 (in use) and GR2 (available), counting a play, and checking NAMEFILE values.
 * Each test builds rows with Game (NAMEFILE, NAMEGAME, GROUP, CREDITS and, where given, COINS),
 * writes them with MakeCatalogue and opens a CatalogTable view. Most views are filtered to games
 * in use, as the menu opens them. Results are read back either through the view or straight from
 * the file with AllRows or SQLite, so stored values are checked apart from what the view holds.
 * Rotation runs on a FixedClock and counts calls of its save callback.
 */
#include "frontend/catalogue/GameCatalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "CatalogFixture.h"
#include "frontend/catalogue/NameFile.h"
#include "platform/Sqlite.h"

using frontend::ButtonCaption;
using frontend::CountGamePlay;
using frontend::OpenPage;
using frontend::PositionOnButton;
using frontend::RotateGames;
using frontend::Settings;
using platform::CatalogFilter;
using platform::CatalogRow;
using platform::CatalogTable;
using platform::Filtering;
using test::Game;
using Names = std::vector<std::string>;

namespace {

// Now always returns 0, so only LocalNow carries the time; the rotation tests move it with Set
// between runs.
class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(platform::DateTime now) : now_(now) {}
  platform::Millis Now() const override { return 0; }
  platform::DateTime LocalNow() const override { return now_; }
  void Set(platform::DateTime now) { now_ = now; }

 private:
  platform::DateTime now_;
};

// Prefix plus a zero-padded two-digit number, for example Name("u", 3) gives "u03" and Name("",
// 97) gives "97"; snprintf cuts anything past the 16-byte buffer.
std::string Name(const char* prefix, int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%02d", prefix, i);
  return buf;
}

// Snapshot of every stored row keyed by NAMEFILE, used to compare the whole file before and after
// a rotation; a repeated NAMEFILE keeps the last row read.
std::map<std::string, CatalogRow> ByName(const std::filesystem::path& file) {
  std::map<std::string, CatalogRow> rows;
  for (CatalogRow& row : test::AllRows(file)) rows[row.NAMEFILE] = row;
  return rows;
}

// Only rows whose GROUP matches exactly, so "gr2" is not counted as "GR2".
Names InGroup(const std::filesystem::path& file, const std::string& group) {
  Names names;
  for (const CatalogRow& row : test::AllRows(file)) {
    if (row.GROUP == group) names.push_back(row.NAMEFILE);
  }
  return names;
}

// ---- pages and positioning ----

// n games in use: NAMEFILE uNN, NAMEGAME in reverse alphabetical order of NAMEFILE with mixed
// case, CREDITS all different; plus one available game that must never show.
std::vector<CatalogRow> InUseGames(int n) {
  std::vector<CatalogRow> rows;
  for (int i = 1; i <= n; ++i) {
    // Titles count down while NAMEFILEs count up, for example u01 gets "game 99" and u02 gets
    // "GAME 98", so name order reverses file order whatever the case.
    std::string title = (i % 2 ? "game " : "GAME ") + Name("", 100 - i);
    // CREDITS is (i * 7) % 50 + i, for example 8 for u01 and 56 for u07, giving the credits page
    // an order unlike either the name or the file order.
    rows.push_back(Game(Name("u", i), title, "GR1", (i * 7) % 50 + i, 0));
  }
  // Highest CREDITS and first by name, so this GR2 row would lead both the credits page and the
  // name pages if the filter let it through.
  rows.push_back(Game("avail", "AAA first by name", "GR2", 1000, 0));
  return rows;
}

// Opens the view the way the main menu does: filter to games in use, filtering on, then Open. dir_
// is declared before table_, so the table is destroyed before the folder is removed.
class MenuView {
 public:
  explicit MenuView(int games) {
    file_ = dir_.path() / "PARAMS2.DAT";
    test::MakeCatalogue(file_, InUseGames(games));
    table_ = std::make_unique<CatalogTable>(file_);
    table_->SetFilter(CatalogFilter::InUse());
    table_->SetFiltered(Filtering::On);
    table_->Open();
  }
  CatalogTable& table() { return *table_; }
  // The view's order for an index, as NAMEFILEs.
  Names Order(std::string_view index) {
    table_->SelectIndex(index);
    return test::Walk(*table_);
  }
  // Captions of the ten buttons of a page, filled as the menu fills them.
  Names Captions(int pageStart) {
    // OpenPage places the view at the page's first row, and each button takes the current caption
    // before moving on; past the last row every button gets kPastEndCaption.
    OpenPage(*table_, pageStart);
    Names captions;
    for (int n = 1; n <= 10; ++n) {
      captions.push_back(ButtonCaption(*table_));
      table_->Next();
    }
    return captions;
  }

 private:
  test::TempDir dir_;
  std::filesystem::path file_;
  std::unique_ptr<CatalogTable> table_;
};

// Page 0 shows the top ten by credits. Pages 10, 20, 30 and 40 show name ranks 0-9, 10-19, 20-29
// and 30-39. With 25 games, page 30 holds ranks 20..24 and five end markers, and page 40 holds
// only markers; an empty catalogue shows only markers.
TEST(MenuPages, ButtonsShowThePageRowsThenTheEndMarker) {
  struct Case {
    int games;
    int pageStart;
    int shown;      // buttons with a game
    int firstRank;  // position in the page's order of BUT_1's game (0-based)
  };
  const Case cases[] = {
      {25, 0, 10, 0}, {25, 10, 10, 0}, {25, 20, 10, 10}, {25, 30, 5, 20},
      {25, 40, 0, 0}, {3, 0, 3, 0},    {3, 10, 3, 0},    {12, 20, 2, 10},
      {10, 20, 0, 0}, {0, 0, 0, 0},    {45, 40, 10, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.games << " games, PageStart " << c.pageStart);
    MenuView menu(c.games);
    std::string_view index = frontend::PageFor(c.pageStart)->index;
    Names order = menu.Order(index);
    std::map<std::string, std::string> title;
    // InUseGames is deterministic, so rebuilding the rows gives the same titles that were stored.
    for (const CatalogRow& row : InUseGames(c.games)) title[row.NAMEFILE] = row.NAMEGAME;
    Names expected;
    for (int i = 0; i < 10; ++i) {
      // A game's caption is its NAMEGAME with one leading space.
      expected.push_back(i < c.shown ? " " + title[order[c.firstRank + i]]
                                     : std::string(frontend::kPastEndCaption));
    }
    EXPECT_EQ(menu.Captions(c.pageStart), expected);
  }
}

// Four name pages of ten buttons hold ranks 0..39, so with 45 games the last one by name (rank 44)
// must not appear on any of them.
TEST(MenuPages, MoreThanFortyGamesOnlyTheFirstFortyByNameAreOnTheAlphabeticalPages) {
  MenuView menu(45);
  Names byName = menu.Order(platform::kIndexNameGame);
  Names shown;
  for (int page : {10, 20, 30, 40}) {
    for (const std::string& caption : menu.Captions(page)) shown.push_back(caption);
  }
  ASSERT_EQ(shown.size(), 40u);
  menu.table().SelectIndex(platform::kIndexNameGame);
  menu.table().Last();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), " " + menu.table().NAMEGAME()), 0);
  EXPECT_EQ(byName.size(), 45u);
}

TEST(MenuPages, TopTenPageIsOrderedByCreditsAndOtherPagesByName) {
  MenuView menu(12);
  EXPECT_EQ(frontend::PageFor(0)->index, "iCredits");
  for (int page : {10, 20, 30, 40}) EXPECT_EQ(frontend::PageFor(page)->index, "iNameGame");
  // Existing comment "both first pages show page number 1" is already there.
  EXPECT_EQ(frontend::PageFor(0)->pageEvent, frontend::PageFor(10)->pageEvent)
      << "both first pages show page number 1";
  // Only 0, 10, 20, 30 and 40 start a page; any other value has no page, and OpenPage rejects 50
  // with invalid_argument.
  EXPECT_FALSE(frontend::PageFor(5));
  EXPECT_THROW(OpenPage(menu.table(), 50), std::invalid_argument);
}

// Button n of a page goes to that page's first rank plus n - 1, for example page 20 button 1 goes
// to rank 10 and page 30 button 5 to rank 24. A rank past the last row leaves the view on the last
// row, as with 25 games, page 30, button 6 (rank 25).
TEST(ButtonPositioning, PutsTheViewOnTheButtonsRowOrOnTheLastRow) {
  struct Case {
    int games;
    int pageStart;
    int n;
    int rank;  // 0-based position in the page's order; -1 = the last row
  };
  const Case cases[] = {
      {25, 0, 1, 0},   {25, 0, 10, 9},  {25, 10, 1, 0},  {25, 10, 7, 6},
      {25, 20, 1, 10}, {25, 30, 5, 24}, {25, 30, 6, -1}, {25, 40, 1, -1},
      {3, 0, 5, -1},   {3, 10, 3, 2},   {3, 10, 4, -1},  {45, 40, 10, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.games << " games, PageStart " << c.pageStart << ", button " << c.n);
    MenuView menu(c.games);
    Names order = menu.Order(frontend::PageFor(c.pageStart)->index);
    PositionOnButton(menu.table(), c.n, c.pageStart);
    EXPECT_EQ(menu.table().NAMEFILE(), c.rank < 0 ? order.back() : order[c.rank]);
  }
}

// ---- rotation ----

constexpr platform::DateTime kLastRotation = 46000.75;  // a day at 18:00

// 12 games in use (iNN, CREDITS 100 - NN: i12 is the least played), 12 of group GR2 (aNN,
// COINS NN), and 2 of other groups with the lowest COINS, which must never return.
std::vector<CatalogRow> RotationGames() {
  // In-use CREDITS run 99 for i01 down to 88 for i12, and GR2 COINS equal the number, so the ten
  // lowest COINS are a01..a10.
  std::vector<CatalogRow> rows;
  for (int i = 1; i <= 12; ++i)
    rows.push_back(Game(Name("i", i), Name("In ", i), "GR1", 100 - i, 0));
  // Stored from a12 down to a01, so the return order has to come from COINS and not from storage
  // order.
  for (int i = 12; i >= 1; --i)
    rows.push_back(Game(Name("a", i), Name("Av ", i), "GR2", 50 + i, i));
  rows.push_back(Game("x1", "Set aside", "XX", 3, 0));
  rows.push_back(Game("x2", "Lower case", "gr2", 3, 0));
  return rows;
}

// Each Rotate opens a fresh view and counts the saves RotateGames asks for. iUpLevel 20 is the
// number stamped into COINS of games that leave, and it goes up by one per rotation.
class RotationTest : public ::testing::Test {
 protected:
  void SetUp() override { file_ = dir_.path() / "PARAMS2.DAT"; }
  void Make(const std::vector<CatalogRow>& rows) { test::MakeCatalogue(file_, rows); }
  // Runs the rotation on a fresh main-menu view, as start-up does.
  void Rotate(platform::DateTime now) {
    clock_.Set(now);
    view_ = std::make_unique<CatalogTable>(file_);
    RotateGames(*view_, settings_, clock_, [this] { ++saves_; });
  }
  // After RotateGames the view must be left ready for the menu: active, filtered to games in use,
  // on iCredits, and on its last, least played row.
  void ExpectMenuViewReady(const std::string& leastPlayed) {
    ASSERT_TRUE(view_->Active());
    EXPECT_EQ(view_->Filter(), CatalogFilter::InUse());
    EXPECT_EQ(view_->Filtered(), Filtering::On);
    EXPECT_EQ(view_->IndexName(), "iCredits");
    EXPECT_TRUE(view_->Eof()) << "on the last row";
    EXPECT_EQ(view_->NAMEFILE(), leastPlayed);
  }

  test::TempDir dir_;
  std::filesystem::path file_;
  Settings settings_{.iUpdate = 1, .iUpdatePer = 1, .DtUpdate = kLastRotation, .iUpLevel = 20};
  FixedClock clock_{0};
  std::unique_ptr<CatalogTable> view_;
  int saves_ = 0;
};

TEST_F(RotationTest, RunsOnlyWhenSwitchedOnAndThePeriodHasPassed) {
  struct Case {
    std::int32_t iUpdate;
    std::int32_t iUpdatePer;
    double daysLater;  // added to the day of the last rotation (at midnight)
    bool due;
  };
  const Case cases[] = {
      // The last rotation ran at 18:00, so the period is complete at midnight a day later.
      {1, 1, 30.99, false},
      {1, 1, 31.0, true},
      {1, 2, 45.5, false},
      {1, 2, 46.2, true},
      {1, 3, 60.9, false},
      {1, 3, 61.0, true},
      {1, 4, 90.0, false},
      {1, 4, 91.0, true},
      {0, 1, 400.0, false},
      {2, 1, 400.0, false},
      // no period is defined for these: never due
      {1, 0, 400.0, false},
      {1, 5, 400.0, false},
      {1, -1, 400.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "iUpdate " << c.iUpdate << ", iUpdatePer " << c.iUpdatePer
                                    << ", " << c.daysLater << " days");
    // A fresh folder per case, so every case starts from the same untouched catalogue.
    test::TempDir dir;
    file_ = dir.path() / "PARAMS2.DAT";
    Make(RotationGames());
    auto before = ByName(file_);
    settings_ = Settings{.iUpdate = c.iUpdate,
                         .iUpdatePer = c.iUpdatePer,
                         .DtUpdate = kLastRotation,
                         .iUpLevel = 20};
    saves_ = 0;
    // Counted from midnight of the last rotation's day, for example 46000 + 31.0 = 46031.0 for the
    // first due case.
    const platform::DateTime now = std::floor(kLastRotation) + c.daysLater;
    Rotate(now);
    // The settings are saved once whether or not the rotation was due.
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(settings_.iUpLevel, c.due ? 21 : 20);
    EXPECT_EQ(settings_.DtUpdate, c.due ? now : kLastRotation);
    if (c.due) {
      EXPECT_NE(ByName(file_), before);
      // the returned games all have 0 credits; the last stored of them is last
      ExpectMenuViewReady("a01");
    } else {
      EXPECT_EQ(ByName(file_), before) << "nothing changes";
      ExpectMenuViewReady("i12");
    }
    // Closes the view before this case's folder is removed at the end of the iteration.
    view_.reset();
  }
}

// i03..i12, the ten least played, leave for GR2 with COINS 20 and keep their CREDITS. a01..a10,
// with the lowest COINS, return with CREDITS 0. i01, i02, a11 and a12 stay where they were.
TEST_F(RotationTest, TenLeastPlayedLeaveAndTheTenTakenOutLongestAgoReturn) {
  Make(RotationGames());
  // 46031.75 is past midnight 31 days after the last rotation, so the rotation is due.
  Rotate(kLastRotation + 31);
  auto rows = ByName(file_);

  EXPECT_EQ(InGroup(file_, "GR1"), (Names{"a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08",
                                          "a09", "a10", "i01", "i02"}));
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(rows[Name("a", i)].CREDITS, 0) << "play count starts again";
    EXPECT_EQ(rows[Name("a", i)].COINS, i) << "COINS is kept";
  }
  EXPECT_EQ(rows["i01"].CREDITS, 99) << "games staying in use keep their count";
  for (int i = 3; i <= 12; ++i) {
    EXPECT_EQ(rows[Name("i", i)].GROUP, "GR2");
    EXPECT_EQ(rows[Name("i", i)].COINS, 20) << "stamped with the rotation number";
    EXPECT_EQ(rows[Name("i", i)].CREDITS, 100 - i);
  }
  EXPECT_EQ(rows["a11"].GROUP, "GR2");
  EXPECT_EQ(rows["a12"].GROUP, "GR2");
  EXPECT_EQ(rows["x1"].GROUP, "XX") << "other groups never return";
  EXPECT_EQ(rows["x2"].GROUP, "gr2") << "only exactly GR2 returns";
  ExpectMenuViewReady("a01");
}

// With only three in use, all three leave, yet ten still return, so GR1 ends up with ten games.
TEST_F(RotationTest, FewerThanTenInUseOnlyThoseLeave) {
  std::vector<CatalogRow> rows;
  for (int i = 1; i <= 3; ++i) rows.push_back(Game(Name("i", i), Name("In ", i), "GR1", 10 + i, 0));
  for (int i = 1; i <= 12; ++i) rows.push_back(Game(Name("a", i), Name("Av ", i), "GR2", 0, i));
  Make(rows);
  Rotate(kLastRotation + 31);
  auto after = ByName(file_);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(after[Name("i", i)].GROUP, "GR2");
    EXPECT_EQ(after[Name("i", i)].COINS, 20);
  }
  EXPECT_EQ(InGroup(file_, "GR1").size(), 10u);
  EXPECT_EQ(after["a11"].GROUP, "GR2");
}

// COINS 1 + i / 6 gives a01..a05 COINS 1, a06..a11 COINS 2 and a12..a15 COINS 3. The first
// rotation returns a01..a10, and a06..a10 win over a11 because they were stored first.
TEST_F(RotationTest, TheNewestRetiredAreTheLastToReturn) {
  // 10 in use, 15 available from older rotations (COINS 1..3).
  std::vector<CatalogRow> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back(Game(Name("i", i), Name("In ", i), "GR1", i, 0));
  for (int i = 1; i <= 15; ++i)
    rows.push_back(Game(Name("a", i), Name("Av ", i), "GR2", 0, 1 + i / 6));
  Make(rows);
  Rotate(kLastRotation + 31);  // i01..i10 leave with COINS 20; a01..a10 return
  // Rotate builds the new view before replacing view_, so the old table is closed here first.
  view_.reset();
  // Due again because DtUpdate moved to 46031.75, and midnight 31 days after its day is 46062.0.
  Rotate(kLastRotation + 62);  // a01..a10 leave with COINS 21; a11..a15 and five of i01..i10 return
  auto after = ByName(file_);
  EXPECT_EQ(settings_.iUpLevel, 22);
  Names inUse = InGroup(file_, "GR1");
  EXPECT_EQ(inUse, (Names{"a11", "a12", "a13", "a14", "a15", "i01", "i02", "i03", "i04", "i05"}))
      << "equal COINS return in the order they were stored";
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(after[Name("a", i)].COINS, 21);
}

// The scoped table closes after dropping iCoins and before the rotation opens the file. On an
// empty catalogue the rotation still counts, saves once and leaves the view with no row.
TEST_F(RotationTest, RebuildsAMissingReturnIndexAndCopesWithAnEmptyCatalogue) {
  Make({});
  {
    CatalogTable t(file_);
    t.DeleteIndex("iCoins");
  }
  Rotate(kLastRotation + 31);
  EXPECT_EQ(settings_.iUpLevel, 21);
  EXPECT_EQ(saves_, 1);
  EXPECT_FALSE(view_->HasRow());
  view_->SelectIndex("iCoins");  // exists again
}

// ---- play count ----

class PlayCountTest : public ::testing::Test {
 protected:
  // view_ was built on file_ before the catalogue existed; it is opened only here, after
  // MakeCatalogue has written the file.
  void SetUp() override {
    test::MakeCatalogue(file_,
                        {Game("pacman", "Pac-Man", "GR1", 4), Game("galaga", "Galaga", "GR1", 9)});
    view_.SetFilter(CatalogFilter::InUse());
    view_.SetFiltered(Filtering::On);
    view_.SelectIndex("iCredits");
    view_.Open();
    OnPacman();
  }
  void OnPacman() {
    for (view_.First(); view_.NAMEFILE() != "pacman";) view_.Next();
  }
  // Writes through its own connection, behind the open view, to plant values the view has not
  // read.
  void Exec(const char* sql) {
    platform::sqlite::Database db(file_, platform::sqlite::OpenMode::ReadWrite);
    db.Exec(sql);
  }
  // Reads CREDITS from the file itself, not from the view, so it shows what a play count actually
  // stored.
  std::int64_t Stored(const char* name) {
    platform::sqlite::Database db(file_, platform::sqlite::OpenMode::ReadWrite);
    platform::sqlite::Use q(db.Cached("SELECT CREDITS FROM PARAMS2 WHERE NAMEFILE = ?1"));
    q->Bind(1, std::string_view(name));
    q->Step();
    return q->ColumnInt64(0);
  }
  // Each save notes the count stored at that moment.
  std::vector<std::int64_t> Count() {
    std::vector<std::int64_t> seen;
    CountGamePlay(view_, [&] { seen.push_back(Stored("pacman")); });
    return seen;
  }

  test::TempDir dir_;
  std::filesystem::path file_{dir_.path() / "PARAMS2.DAT"};
  CatalogTable view_{file_};
};

TEST_F(PlayCountTest, AddsOneSavingBeforeAndAfter) {
  // The first save sees the old 4 and the second sees 5, and a second play goes 5 then 6.
  EXPECT_EQ(Count(), (std::vector<std::int64_t>{4, 5}));
  EXPECT_EQ(view_.NAMEFILE(), "pacman") << "the view stays on the game";
  EXPECT_EQ(Count(), (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(Stored("galaga"), 9);
}

TEST_F(PlayCountTest, AValueThatCannotBeReadOrWrittenBecomesZero) {
  struct Case {
    const char* name;
    const char* sql;
  };
  // A text value, INT32 max (one more would not fit), and a trigger that refuses any write other
  // than 0. Each case must end with 0 stored and the view back in Browse.
  const Case cases[] = {
      {"not a number", "UPDATE PARAMS2 SET CREDITS = 'many' WHERE NAMEFILE = 'pacman'"},
      {"at the top of the field",
       "UPDATE PARAMS2 SET CREDITS = 2147483647 WHERE NAMEFILE = 'pacman'"},
      {"write refused",
       "CREATE TRIGGER refuse BEFORE UPDATE OF CREDITS ON PARAMS2 WHEN NEW.CREDITS <> 0 "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the last case's trigger and restores 4, so each case starts from the same stored
    // count.
    Exec("DROP TRIGGER IF EXISTS refuse; UPDATE PARAMS2 SET CREDITS = 4 WHERE NAMEFILE = 'pacman'");
    Exec(c.sql);
    OnPacman();
    EXPECT_NO_THROW(Count());
    EXPECT_EQ(Stored("pacman"), 0);
    EXPECT_EQ(view_.State(), platform::TableState::Browse);
  }
}

// A filter that matches nothing, and then a closed view, still give both saves and leave the
// stored count alone.
TEST_F(PlayCountTest, NothingToCountNeverThrows) {
  view_.SetFilter(CatalogFilter::GroupEquals("none"));
  EXPECT_EQ(Count().size(), 2u);
  view_.Close();
  EXPECT_EQ(Count().size(), 2u);
  EXPECT_EQ(Stored("pacman"), 4);
}

// ---- NAMEFILE ----

TEST(NameFile, OnlyShortPlainNamesPass) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"pacman", true},
      {"SF2_CE", true},
      {"a", true},
      {"12345678", true},
      {"", false},
      {"123456789", false},
      {"../x", false},
      {"-x", false},
      {"a b", false},
      {"a.avi", false},
      {"a/b", false},
      {"a\\b", false},
      {"caf\xc3\xa9", false},
      {std::string("a\0b", 3), false},
      {"x;rm", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frontend::IsValidNameFile(c.name), c.valid) << '"' << c.name << '"';
  }
}

}  // namespace
