/*
 * Exercises CatalogTable against a six-row catalogue file that is rebuilt in a temporary folder
 * for each test. The tests cover index orders with ties broken by insertion order, group filters,
 * cursor behaviour at both ends and on an empty view, and the Edit/Insert then set then Post or
 * Cancel cycle. They also cover where the cursor goes after a post, two views sharing one file,
 * field size limits, and index maintenance. Finally they check transactions and that Create and
 * Open refuse foreign files without altering them. RawExec writes through the SQLite wrapper
 * directly to plant values that CatalogTable itself would not store.
 */
#include "platform/CatalogTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "CatalogFixture.h"
#include "platform/Sqlite.h"

using platform::CatalogError;
using platform::CatalogField;
using platform::CatalogFilter;
using platform::CatalogKeyViolation;
using platform::CatalogTable;
using platform::Filtering;
using platform::IndexOptions;
using platform::TableState;
using test::Game;
using test::Walk;
using test::WalkBack;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Names = std::vector<std::string>;

namespace {

// Reads the whole file as raw bytes. This is used to prove that a refused operation left the file
// unchanged.
std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode writes the bytes exactly as given, with no newline translation.
void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Opens the catalogue with the SQLite wrapper rather than CatalogTable, so the checks in
// CatalogTable are bypassed. The database object closes when the function returns.
void RawExec(const std::filesystem::path& p, const char* sql) {
  platform::sqlite::Database db(p, platform::sqlite::OpenMode::ReadWrite);
  db.Exec(sql);
}

// Rows chosen so that every order differs: mixed-case names, equal credits (insertion order must
// decide), equal COINS, and groups in use, available and other.
class CatalogTableTest : public ::testing::Test {
 protected:
  // GR1 marks a row in use, so zork, mid and bee are in use. The credits 5, 5, 5 and the coins 1,
  // 1 and 2, 2 give ties whose order can only come from insertion.
  void SetUp() override {
    file_ = dir_.path() / "PARAMS2.DAT";
    test::MakeCatalogue(file_, {
                                   Game("zork", "banana", "GR1", 5, 3),
                                   Game("apple", "Cherry", "GR2", 9, 1),
                                   Game("mid", "apple", "GR1", 5, 2),
                                   Game("bee", "Apple", "GR1", 12, 1),
                                   Game("cat", "date", "XX", 0, 0),
                                   Game("dog", "egg", "", 5, 2),
                               });
  }
  test::TempDir dir_;
  std::filesystem::path file_;
};

// The primary index "" orders by NAMEFILE. iNameGame puts mid ("apple") before bee ("Apple")
// because they tie ignoring case and mid was inserted first. iCredits runs 12, 9, then zork, mid
// and dog at 5 in insertion order, then 0. iCoins runs 0, 1, 1, 2, 2, 3.
TEST_F(CatalogTableTest, IndexesGiveTheirOrderWithEqualKeysInInsertionOrder) {
  struct Case {
    std::string index;
    Names forward;
  };
  const Case cases[] = {
      {"", {"apple", "bee", "cat", "dog", "mid", "zork"}},
      // case-insensitive names; "apple"/"Apple" tie and keep insertion order
      {"iNameGame", {"mid", "bee", "zork", "apple", "cat", "dog"}},
      // descending; the three rows with 5 credits in insertion order
      {"iCredits", {"bee", "apple", "zork", "mid", "dog", "cat"}},
      {"ICREDITS", {"bee", "apple", "zork", "mid", "dog", "cat"}},
      {"iCoins", {"cat", "apple", "bee", "mid", "dog", "zork"}},
  };
  CatalogTable t(file_);
  t.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The index is switched on the already open view, and each order is walked in both directions.
    t.SelectIndex(c.index);
    EXPECT_EQ(Walk(t), c.forward);
    Names backward(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(WalkBack(t), backward);
  }
  // The lookup ignores case, but IndexName reports the stored spelling.
  t.SelectIndex("ICREDITS");
  EXPECT_EQ(t.IndexName(), "iCredits") << "the name is kept as the index is spelled";
}

// Every case lists rows in NAMEFILE order, because no index is selected. Filtering::Off ignores a
// filter that is set, and None shows every row even with filtering on.
TEST_F(CatalogTableTest, FiltersShowInUseAvailableOrAllRows) {
  struct Case {
    const char* name;
    CatalogFilter filter;
    Filtering filtering;
    Names rows;
  };
  const Case cases[] = {
      {"in use", CatalogFilter::InUse(), Filtering::On, {"bee", "mid", "zork"}},
      // every value but "GR1" is available, the empty group included
      {"available", CatalogFilter::Available(), Filtering::On, {"apple", "cat", "dog"}},
      {"GR2 only", CatalogFilter::GroupEquals("GR2"), Filtering::On, {"apple"}},
      {"filter off",
       CatalogFilter::InUse(),
       Filtering::Off,
       {"apple", "bee", "cat", "dog", "mid", "zork"}},
      {"no filter",
       CatalogFilter::None(),
       Filtering::On,
       {"apple", "bee", "cat", "dog", "mid", "zork"}},
  };
  CatalogTable t(file_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.SetFilter(c.filter);
    t.SetFiltered(c.filtering);
    // The view is opened after the filter is set and closed again at the end of each case, so
    // every case starts from a fresh open.
    t.Open();
    EXPECT_EQ(Walk(t), c.rows);
    EXPECT_EQ(t.RecordCount(), static_cast<int>(c.rows.size()));
    t.Close();
  }
}

// The quoted text is compared as a literal group value. No row has that group, so the view is
// empty.
TEST_F(CatalogTableTest, FilterValueIsDataNotSql) {
  CatalogTable t(file_);
  t.SetFilter(CatalogFilter::GroupEquals("GR1' OR '1'='1"));
  t.SetFiltered(Filtering::On);
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(t.Eof());
}

// Bof is already true on the first row after Open. Eof only becomes true after a Next past the
// last row, and the cursor stays on that row however often Next is repeated.
TEST_F(CatalogTableTest, EofAndBofAtBothEnds) {
  CatalogTable t(file_);
  t.SetFilter(CatalogFilter::InUse());
  t.SetFiltered(Filtering::On);
  t.Open();  // primary order: bee, mid, zork
  EXPECT_TRUE(t.Bof());
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(t.NAMEFILE(), "bee");

  t.Prior();  // before the first row: stays
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(t.NAMEFILE(), "bee");

  t.Next();
  t.Next();
  EXPECT_FALSE(t.Eof()) << "standing on the last row is not past it";
  EXPECT_EQ(t.NAMEFILE(), "zork");
  for (int i = 0; i < 3; ++i) {
    t.Next();  // past the last row: stays on it
    EXPECT_TRUE(t.Eof());
    EXPECT_FALSE(t.Bof());
    EXPECT_EQ(t.NAMEFILE(), "zork");
  }
  t.Prior();
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(t.NAMEFILE(), "mid");

  // Unlike arriving on zork by Next, Last reports Eof while standing on the last row.
  t.Last();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.NAMEFILE(), "zork");
}

// In an empty view every move leaves both Eof and Bof set and no current row. Reading a field or
// starting an edit then throws.
TEST_F(CatalogTableTest, EmptyViewHasNoRow) {
  CatalogTable t(file_);
  t.SetFilter(CatalogFilter::GroupEquals("nobody"));
  t.SetFiltered(Filtering::On);
  t.Open();
  // Each movement is called through a member-function pointer, so all four are checked the same
  // way.
  for (auto move :
       {&CatalogTable::First, &CatalogTable::Next, &CatalogTable::Last, &CatalogTable::Prior}) {
    (t.*move)();
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.HasRow());
  }
  EXPECT_THROW(t.NAMEFILE(), CatalogError);
  EXPECT_THROW(t.Edit(), CatalogError);
}

// Both a new index and a new filter on an open view reposition to the first row of the result. bee
// has the most credits and is also first by NAMEFILE among the rows in use.
TEST_F(CatalogTableTest, ChangingFilterOrIndexOnAnOpenViewGoesToTheFirstRow) {
  CatalogTable t(file_);
  t.Open();
  t.Last();
  t.SelectIndex("iCredits");
  EXPECT_EQ(t.NAMEFILE(), "bee");
  EXPECT_TRUE(t.Bof());
  t.Last();
  t.SetFilter(CatalogFilter::InUse());
  t.SetFiltered(Filtering::On);
  EXPECT_EQ(t.NAMEFILE(), "bee");
}

// The view is in use, ordered by credits: bee 12, zork 5, mid 5. Raising mid to 20 moves it to the
// front. The cursor follows mid there, so Next yields bee.
TEST_F(CatalogTableTest, PostKeepsAVisibleRowAndFollowsItToItsNewPlace) {
  CatalogTable t(file_);
  t.SetFilter(CatalogFilter::InUse());
  t.SetFiltered(Filtering::On);
  t.SelectIndex("iCredits");
  t.Open();  // bee 12, zork 5, mid 5
  t.Last();
  ASSERT_EQ(t.NAMEFILE(), "mid");
  t.Edit();
  t.SetCREDITS(20);
  t.Post();
  EXPECT_EQ(t.State(), TableState::Browse);
  EXPECT_EQ(t.NAMEFILE(), "mid");
  EXPECT_EQ(t.CREDITS(), 20);
  t.Next();
  EXPECT_EQ(t.NAMEFILE(), "bee") << "the view moves on from the row's new place";
}

// Moving a row to GR2 takes it out of the in-use view. The cursor goes to the following row, or to
// the one before when the row was last. From bee, zork, mid: removing zork gives mid, removing mid
// gives zork, and removing bee gives zork.
TEST_F(CatalogTableTest, PostThatTakesTheRowOutOfTheViewMovesToANeighbour) {
  struct Case {
    const char* name;
    std::string row;  // row to take out of use
    std::optional<std::string> after;
  };
  const Case cases[] = {
      {"middle row: the following one", "zork", "mid"},
      {"last row: the one before", "mid", "zork"},
      {"first row: the following one", "bee", "zork"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto file = dir.path() / "PARAMS2.DAT";
    // Each case works on its own copy of the catalogue, so an earlier case's change cannot affect
    // a later one.
    std::filesystem::copy_file(file_, file);
    CatalogTable t(file);
    t.SetFilter(CatalogFilter::InUse());
    t.SetFiltered(Filtering::On);
    t.SelectIndex("iCredits");
    t.Open();  // bee, zork, mid
    while (t.NAMEFILE() != c.row) t.Next();
    t.Edit();
    t.SetGROUP("GR2");
    t.Post();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.NAMEFILE(), *c.after);
    EXPECT_FALSE(t.Eof());
    EXPECT_FALSE(t.Bof());
  }
}

// apple is the only GR2 row. Moving it to GR1 empties the view.
TEST_F(CatalogTableTest, PostingTheOnlyRowOutOfTheViewLeavesItEmpty) {
  CatalogTable t(file_);
  t.SetFilter(CatalogFilter::GroupEquals("GR2"));
  t.SetFiltered(Filtering::On);
  t.Open();
  t.Edit();
  t.SetGROUP("GR1");
  t.Post();
  EXPECT_FALSE(t.HasRow());
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(t.RecordCount(), 0);
}

// Both views are ordered by iNameGame. Posting apple into GR1 makes it appear at the end of the
// menu, after "banana". Taking mid out of use makes it appear first among the available rows.
TEST_F(CatalogTableTest, TwoViewsSeeEachOthersPosts) {
  CatalogTable menu(file_);
  menu.SetFilter(CatalogFilter::InUse());
  menu.SetFiltered(Filtering::On);
  menu.SelectIndex("iNameGame");
  menu.Open();
  CatalogTable available(file_);
  available.SetFilter(CatalogFilter::Available());
  available.SetFiltered(Filtering::On);
  available.SelectIndex("iNameGame");
  available.Open();

  // The settings screen exchanges a game while the menu's view stays open.
  available.Edit();  // "apple" (Cherry)
  available.SetGROUP("GR1");
  available.Post();
  EXPECT_EQ(Walk(menu), (Names{"mid", "bee", "zork", "apple"}));
  menu.First();
  menu.Edit();
  menu.SetGROUP("GR2");
  menu.Post();
  EXPECT_EQ(Walk(available), (Names{"mid", "cat", "dog"}));

  // Edit reads the row afresh ...
  menu.First();  // bee
  // With the filter cleared, the available view sees the whole table, so it can reach bee, which
  // is in use.
  available.SetFilter(CatalogFilter::None());
  while (available.NAMEFILE() != "bee") available.Next();
  available.Edit();
  available.SetNAMEGAME("Renamed");
  available.Post();
  // The menu keeps the values it read when it last moved. Only Edit reads the row again.
  EXPECT_EQ(menu.NAMEGAME(), "Apple") << "the row as the menu last moved to it";
  menu.Edit();
  EXPECT_EQ(menu.NAMEGAME(), "Renamed");
  menu.Cancel();

  // ... and writes only what it changed, so a count made by the menu does not undo a change the
  // other view made to the same row meanwhile.
  menu.Edit();
  available.Edit();
  available.SetNAMEGAME("Again");
  available.Post();
  menu.SetCREDITS(menu.CREDITS() + 1);
  menu.Post();
  available.Edit();
  EXPECT_EQ(available.NAMEGAME(), "Again");
  EXPECT_EQ(available.CREDITS(), 13);
  available.Cancel();
}

// A closed table refuses moves and reads. An open table that is not editing refuses setters and
// Post. While an edit is pending, moving is refused, and an empty key or one longer than eight
// characters is rejected.
TEST_F(CatalogTableTest, EditErrors) {
  CatalogTable t(file_);
  EXPECT_THROW(t.First(), CatalogError) << "closed";
  EXPECT_THROW(t.NAMEFILE(), CatalogError) << "closed";
  t.Open();
  EXPECT_THROW(t.SetCREDITS(1), CatalogError) << "not editing";
  EXPECT_THROW(t.Post(), CatalogError) << "not editing";

  t.Edit();
  EXPECT_THROW(t.Next(), CatalogError) << "moving with an unposted edit";
  EXPECT_THROW(t.SetNAMEFILE(""), CatalogError);
  EXPECT_THROW(t.SetNAMEFILE("ninechars"), CatalogError) << "8 characters is the limit, so ...";
  // The current row is apple, so renaming it to bee collides with the existing bee row. The
  // exception must name both the key and the file.
  t.SetNAMEFILE("bee");  // the first row is "apple"
  try {
    t.Post();
    FAIL() << "duplicate key posted";
  } catch (const CatalogKeyViolation& e) {
    EXPECT_THAT(e.what(), HasSubstr("bee"));
    EXPECT_THAT(e.what(), HasSubstr(file_.string()));
  }
  EXPECT_EQ(t.State(), TableState::Edit) << "the edit stays pending after a failed post";
  t.Cancel();
  EXPECT_EQ(t.State(), TableState::Browse);
  // After Cancel the walk shows all six rows with their original keys.
  EXPECT_EQ(Walk(t), (Names{"apple", "bee", "cat", "dog", "mid", "zork"}));

  t.Insert();
  EXPECT_THROW(t.Post(), CatalogError) << "a new row needs its key";
  t.Cancel();
}

// By these expectations NAMEGAME keeps 14 characters and GROUP keeps 10. "Street Fighter II Turbo"
// becomes "Street Fighter", and "GR2-overlong-group" becomes "GR2-overlo".
TEST_F(CatalogTableTest, TextFieldsAreCutToTheirSize) {
  CatalogTable t(file_);
  t.Open();
  t.Insert();
  t.SetNAMEFILE("abcdefgh");
  t.SetNAMEGAME("Street Fighter II Turbo");
  t.SetGROUP("GR2-overlong-group");
  t.Post();
  while (t.NAMEFILE() != "abcdefgh") t.Next();
  EXPECT_EQ(t.NAMEGAME(), "Street Fighter");
  EXPECT_EQ(t.GROUP(), "GR2-overlo");
  // Characters, not bytes: a cut never splits a UTF-8 sequence.
  EXPECT_EQ(platform::CutToCharacters("Pokémon Puzzle League", 14), "Pokémon Puzzle");
  EXPECT_EQ(platform::CutToCharacters("ééé", 2), "éé");
  EXPECT_EQ(platform::CutToCharacters("abc", 14), "abc");
}

// bee gets a text CREDITS value. cat gets a Nrplayer of 70000, which is above the int16 maximum of
// 32767. Only the bad field throws: bee's COINS still reads as 1.
TEST_F(CatalogTableTest, StoredValueThatIsNotANumberIsAnError) {
  RawExec(file_,
          "UPDATE PARAMS2 SET CREDITS = 'lots' WHERE NAMEFILE = 'bee';"
          "UPDATE PARAMS2 SET Nrplayer = 70000 WHERE NAMEFILE = 'cat'");
  CatalogTable t(file_);
  t.Open();
  // In the primary order the rows run apple, bee, cat.
  t.Next();  // bee
  EXPECT_THROW(t.CREDITS(), CatalogError);
  EXPECT_EQ(t.COINS(), 1);
  t.Next();  // cat
  EXPECT_THROW(t.Nrplayer(), CatalogError) << "beyond 16 bits";
}

// Index names match without regard to case. Adding an existing name or deleting a missing one
// throws. Opening with a selected index that has since been deleted fails and leaves the table
// inactive.
TEST_F(CatalogTableTest, IndexMaintenance) {
  CatalogTable t(file_);
  EXPECT_THROW(t.AddIndex("iCoins", CatalogField::COINS, IndexOptions::None), CatalogError)
      << "exists already";
  t.DeleteIndex("ICOINS");  // names match without regard to case
  EXPECT_THROW(t.DeleteIndex("iCoins"), CatalogError) << "already gone";
  t.SelectIndex("iCoins");
  EXPECT_THROW(t.Open(), CatalogError) << "the selected index no longer exists";
  EXPECT_FALSE(t.Active());

  t.SelectIndex("");
  t.Open();
  t.Next();
  // On an open view, a failed SelectIndex keeps both the current order and the current row.
  EXPECT_THROW(t.SelectIndex("iCoins"), CatalogError);
  EXPECT_EQ(t.IndexName(), "") << "the previous order stays";
  EXPECT_EQ(t.NAMEFILE(), "bee") << "and so does the position";

  // Index options decide the order: COINS descending this time.
  t.AddIndex("iCoins", CatalogField::COINS, IndexOptions::Descending);
  t.SelectIndex("iCoins");
  // COINS descending gives 3, 2, 2, 1, 1, 0. The ties mid before dog and apple before bee keep
  // insertion order.
  EXPECT_EQ(Walk(t), (Names{"zork", "mid", "dog", "apple", "bee", "cat"}));

  // Only the table's own indexes can be selected, so SQLite's automatic index name is refused.
  EXPECT_THROW(t.SelectIndex("sqlite_autoindex_PARAMS2_1"), CatalogError) << "unknown name";
  EXPECT_THROW(t.AddIndex("x\"; DROP TABLE PARAMS2; --", CatalogField::COINS, IndexOptions::None),
               CatalogError);
  EXPECT_THROW(t.DeleteIndex("anything"), CatalogError);
  // The refused name with a quote and semicolon left the table intact: all six rows remain.
  EXPECT_EQ(t.RecordCount(), 6);
}

// Two rows are posted inside the transaction, giving 6 + 2 = 8. Rollback drops both, both for this
// view and for a second view opened afterwards.
TEST_F(CatalogTableTest, RollbackDropsEveryRowOfTheTransaction) {
  CatalogTable t(file_);
  t.Open();
  t.StartTransaction();
  EXPECT_TRUE(t.InTransaction());
  for (const char* name : {"new1", "new2"}) {
    t.Insert();
    t.SetNAMEFILE(name);
    t.Post();
  }
  EXPECT_EQ(t.RecordCount(), 8);
  t.Rollback();
  EXPECT_FALSE(t.InTransaction());
  EXPECT_EQ(t.RecordCount(), 6);
  CatalogTable other(file_);
  other.Open();
  EXPECT_EQ(other.RecordCount(), 6);
}

// A posted GR2 row is not in the in-use view, so the cursor stays on mid. A posted GR1 row is in
// the view and becomes the current row.
TEST_F(CatalogTableTest, InsertOutsideTheViewLeavesThePosition) {
  CatalogTable t(file_);
  t.SetFilter(CatalogFilter::InUse());
  t.SetFiltered(Filtering::On);
  t.Open();
  t.Next();  // mid
  t.Insert();
  t.SetRow(Game("aaa", "Aaa", "GR2"));
  t.Post();
  EXPECT_EQ(t.NAMEFILE(), "mid");
  t.Insert();
  t.SetRow(Game("aab", "Aab", "GR1"));
  t.Post();
  EXPECT_EQ(t.NAMEFILE(), "aab") << "a row the view shows becomes the current row";
}

// Create gives an empty catalogue in which iCoins can already be selected. Create refuses any path
// that already exists, whether a catalogue or plain text, and leaves its bytes unchanged.
TEST(CatalogCreate, NewCatalogueIsEmptyAndExistingFilesAreNeverOverwritten) {
  test::TempDir dir;
  auto file = dir.path() / "PARAMS2.DAT";
  CatalogTable::Create(file);
  CatalogTable t(file);
  t.SelectIndex("iCoins");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(t.Eof() && t.Bof());
  t.Close();

  std::string before = ReadBytes(file);
  EXPECT_THROW(CatalogTable::Create(file), CatalogError);
  EXPECT_EQ(ReadBytes(file), before);
  auto text = dir.path() / "notes.txt";
  WriteBytes(text, "hello");
  EXPECT_THROW(CatalogTable::Create(text), CatalogError);
  EXPECT_EQ(ReadBytes(text), "hello");
}

// Every file that is not a catalogue is refused with a message naming it, and is left as it was.
TEST(CatalogOpen, RefusesFilesThatAreNotACatalogue) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;  // null: no file at all
    const char* message;
  };
  // Each case builds one kind of bad file, or none at all, and gives the text the error must
  // contain.
  const Case cases[] = {
      {"missing file", nullptr, "does not exist"},
      {"text file",
       [](const auto& p) { WriteBytes(p, std::string(5000, 'x') + "\nnot a database\n"); },
       "not a game catalogue database"},
      {"empty file", [](const auto& p) { WriteBytes(p, ""); }, "no table PARAMS2"},
      {"database without the table",
       [](const auto& p) {
         platform::sqlite::Database db(p, platform::sqlite::OpenMode::ReadWriteCreate);
         db.Exec("CREATE TABLE OTHER (x INTEGER)");
       },
       "no table PARAMS2"},
      {"table without a field",
       [](const auto& p) {
         platform::sqlite::Database db(p, platform::sqlite::OpenMode::ReadWriteCreate);
         db.Exec(
             "CREATE TABLE PARAMS2 (NAMEFILE TEXT, NAMEGAME TEXT, \"GROUP\" TEXT, "
             "CREDITS INTEGER, COINS INTEGER)");
       },
       "no field Nrplayer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto file = dir.path() / "PARAMS2.DAT";
    if (c.make) c.make(file);
    // The bytes are only recorded when the case made a file. There is nothing to compare for the
    // missing-file case.
    std::string before = c.make ? ReadBytes(file) : "";
    CatalogTable t(file);
    try {
      t.Open();
      FAIL() << "opened";
    } catch (const CatalogError& e) {
      EXPECT_THAT(e.what(), HasSubstr(file.string()));
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    EXPECT_FALSE(t.Active());
    // A failed Open must not create the file when it was missing.
    EXPECT_EQ(std::filesystem::exists(file), c.make != nullptr);
    if (c.make) {
      EXPECT_EQ(ReadBytes(file), before);
    }
    // AddIndex on the same unopenable path also throws. Neither call may create the file.
    EXPECT_THROW(t.AddIndex("iCoins", CatalogField::COINS, IndexOptions::None), CatalogError);
    EXPECT_EQ(std::filesystem::exists(file), c.make != nullptr);
    // no journal or other side file is left behind either
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              c.make ? 1 : 0);
  }
}

}  // namespace
