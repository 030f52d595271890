// Runs the real ludrix-catalog program and checks its exit status, its messages and the
// catalogue it leaves on disk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "CatalogFixture.h"
#include "platform/CatalogTable.h"

using platform::CatalogRow;
using test::Game;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// code is the exit status, or -1 when the program did not exit normally; out and err hold what it
// wrote to stdout and stderr.
struct Result {
  int code;
  std::string out;
  std::string err;
};

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

class LudrixCatalog : public ::testing::Test {
 protected:
  // root_ is only named here, never created, so a test can tell whether the program made it.
  void SetUp() override {
    root_ = dir_.path() / "root";
    file_ = dir_.path() / "PARAMS2.DAT";
  }
  // Runs the program in the temporary folder with LUDRIX_ROOT pointing into it.
  Result Run(const std::string& args) {
    // LUDRIX_BUILD_DIR is a macro that must be defined when the test is compiled; it locates the
    // built program.
    const std::string program = std::string(LUDRIX_BUILD_DIR) + "/bin/ludrix-catalog";
    const auto out = dir_.path() / "stdout";
    const auto err = dir_.path() / "stderr";
    // Running inside the temporary folder makes relative CSV names resolve there. Paths the
    // fixture adds are single-quoted, but args goes in as it is, so callers quote their own paths.
    const std::string command = "cd '" + dir_.path().string() + "' && LUDRIX_ROOT='" +
                                root_.string() + "' '" + program + "' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // WIFEXITED and WEXITSTATUS decode the status std::system returns on POSIX; a program ended by
    // a signal yields -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
  }
  // Prefix that points the program at the fixture's catalogue file; the trailing blank separates
  // it from the command.
  std::string F() const { return "--file '" + file_.string() + "' "; }
  std::filesystem::path Csv(const std::string& name, const std::string& text) {
    auto p = dir_.path() / name;
    Write(p, text);
    return p;
  }

  test::TempDir dir_;
  std::filesystem::path root_;
  std::filesystem::path file_;
};

// The one header import accepts and export writes, with a CRLF ending.
constexpr const char* kHeader = "NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS,Nrplayer\r\n";

TEST_F(LudrixCatalog, CreateImportListAndExportRoundTrip) {
  ASSERT_EQ(Run(F() + "create").code, 0);
  // Mixes CRLF and LF row ends, a quoted field with a comma and doubled quotes, a quoted line
  // break, a blank line, the 32-bit and 16-bit limits, a leading '+', blanks kept in text and
  // around numbers, and a last row with no line end.
  Csv("games.csv", std::string(kHeader) +
                       "pacman,Pac-Man,GR1,12,0,1\r\n"
                       "sf2,\"Fighter, \"\"II\"\"\",GR2,0,3,2\n"  // LF alone ends a row too
                       "\r\n"                                     // blank lines are skipped
                       "dkong,\"Donkey\nKong\",GR1,-4,2147483647,-32768\r\n"
                       "galaga, Galaga ,GR1,+7, 1 ,2");  // no line end at the end
  Result imported = Run(F() + "import games.csv");
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_THAT(imported.err, HasSubstr("imported 4 rows"));

  // Rows come back in NAMEFILE order, not file order. Blanks stay in NAMEGAME, " 1 " reads as 1
  // and "+7" as 7.
  EXPECT_EQ(test::AllRows(file_), (std::vector<CatalogRow>{
                                      Game("dkong", "Donkey\nKong", "GR1", -4, 2147483647, -32768),
                                      Game("galaga", " Galaga ", "GR1", 7, 1, 2),
                                      Game("pacman", "Pac-Man", "GR1", 12, 0, 1),
                                      Game("sf2", "Fighter, \"II\"", "GR2", 0, 3, 2),
                                  }));

  Result listed = Run(F() + "list");
  EXPECT_EQ(listed.code, 0);
  EXPECT_THAT(listed.out, HasSubstr("pacman   Pac-Man        GR1"));
  // Three of the games are in GR1 and one is in GR2, so "3 in use" counts the GR1 games.
  EXPECT_THAT(listed.out, HasSubstr("4 games, 3 in use"));

  ASSERT_EQ(Run(F() + "export first.csv").code, 0);
  const std::string exported = Read(dir_.path() / "first.csv");
  // Export always ends rows with CRLF and writes numbers without a sign or blanks. It quotes a
  // field that holds a blank, comma, quote or line break, doubling any quotes inside.
  EXPECT_EQ(exported, std::string(kHeader) +
                          "dkong,\"Donkey\nKong\",GR1,-4,2147483647,-32768\r\n"
                          "galaga,\" Galaga \",GR1,7,1,2\r\n"
                          "pacman,Pac-Man,GR1,12,0,1\r\n"
                          "sf2,\"Fighter, \"\"II\"\"\",GR2,0,3,2\r\n");

  // The export imports into a fresh catalogue to the same rows and the same export.
  const std::string second = (dir_.path() / "second.dat").string();
  ASSERT_EQ(Run("--file '" + second + "' create").code, 0);
  ASSERT_EQ(Run("--file '" + second + "' import first.csv").code, 0);
  EXPECT_EQ(test::AllRows(second), test::AllRows(file_));
  // "-" as the export target writes to stdout.
  ASSERT_EQ(Run("--file '" + second + "' export -").out, exported);
}

TEST_F(LudrixCatalog, ABadRowIsReportedWithItsLineAndNothingIsImported) {
  struct Case {
    const char* name;
    std::string rows;  // after the header
    std::string message;
  };
  const Case cases[] = {
      {"missing field", "ok1,A,GR1,1,1,1\r\nbad,B,GR1,1,1\r\n",
       "line 3: expected 6 fields, found 5"},
      {"extra field", "ok1,A,GR1,1,1,1,9\r\n", "line 2: expected 6 fields, found 7"},
      {"path in NAMEFILE", "ok1,A,GR1,1,1,1\r\n../x,B,GR1,1,1,1\r\n", "line 3: NAMEFILE \"../x\""},
      {"option in NAMEFILE", "-x,B,GR1,1,1,1\r\n", "line 2: NAMEFILE \"-x\""},
      {"long NAMEFILE", "ninechars,B,GR1,1,1,1\r\n", "line 2: NAMEFILE \"ninechars\""},
      {"empty NAMEFILE", ",B,GR1,1,1,1\r\n", "line 2: NAMEFILE \"\""},
      {"text for CREDITS", "ok1,A,GR1,lots,1,1\r\n", "line 2: CREDITS \"lots\""},
      {"empty COINS", "ok1,A,GR1,1,,1\r\n", "line 2: COINS \"\""},
      {"fraction", "ok1,A,GR1,1,1.5,1\r\n", "line 2: COINS \"1.5\""},
      {"CREDITS beyond 32 bits", "ok1,A,GR1,2147483648,1,1\r\n", "line 2: CREDITS \"2147483648\""},
      {"Nrplayer beyond 16 bits", "ok1,A,GR1,1,1,40000\r\n", "line 2: Nrplayer \"40000\""},
      {"duplicate in the file", "ok1,A,GR1,1,1,1\r\nok2,B,GR1,1,1,1\r\nok1,C,GR1,1,1,1\r\n",
       "line 4: NAMEFILE \"ok1\" is already on line 2"},
      {"duplicate of a stored game", "ok1,A,GR1,1,1,1\r\nold,B,GR1,1,1,1\r\n",
       "line 3: NAMEFILE \"old\" is already in the catalogue"},
      {"line count after a quoted line break", "ok1,\"two\nlines\",GR1,1,1,1\r\nbad,B\r\n",
       "line 4: expected 6 fields"},
      {"unterminated quote", "ok1,A,GR1,1,1,1\r\nok2,\"open,GR1,1,1,1\r\n",
       "line 3: a quoted field is not closed"},
      {"quote inside a field", "ok1,A\"b,GR1,1,1,1\r\n", "line 2: a quote inside a field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file_);
    // Each case starts from a fresh catalogue holding one stored game, so duplicates of stored
    // games can be found; its bytes are kept to prove the failed import writes nothing.
    test::MakeCatalogue(file_, {Game("old", "Stored game", "GR1", 5)});
    const std::string before = Read(file_);
    // Many good rows around the bad one, so "nothing" is tested against a real batch.
    std::string good;
    // Fifty valid rows follow the bad row, all of which must be rejected with it.
    for (int i = 0; i < 50; ++i) good += "g" + std::to_string(i) + ",Good,GR2,0,0,1\r\n";
    Csv("bad.csv", std::string(kHeader) + c.rows + good);
    Result r = Run(F() + "import bad.csv");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_THAT(r.err, HasSubstr("nothing imported"));
    EXPECT_EQ(test::AllRows(file_),
              (std::vector<CatalogRow>{Game("old", "Stored game", "GR1", 5)}));
    EXPECT_EQ(Read(file_), before);
  }
}

TEST_F(LudrixCatalog, EveryBadRowIsListed) {
  ASSERT_EQ(Run(F() + "create").code, 0);
  // Rows 2 and 4 are bad and row 3 is good; both bad rows must be reported, with a count.
  Csv("bad.csv", std::string(kHeader) + "a,A,GR1,x,1,1\r\nb,B,GR1,1,1,1\r\nc/,C,GR1,1,1,1\r\n");
  Result r = Run(F() + "import bad.csv");
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("line 2: CREDITS"));
  EXPECT_THAT(r.err, HasSubstr("line 4: NAMEFILE"));
  EXPECT_THAT(r.err, HasSubstr("2 bad row(s)"));
}

TEST_F(LudrixCatalog, WrongHeaderOrEmptyFile) {
  ASSERT_EQ(Run(F() + "create").code, 0);
  for (const std::string& text : {std::string("NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS\r\n"),
                                  std::string("pacman,Pac-Man,GR1,1,1,1\r\n"), std::string()}) {
    Csv("h.csv", text);
    Result r = Run(F() + "import h.csv");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("line 1:"));
    EXPECT_THAT(r.err, HasSubstr("NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS,Nrplayer"));
  }
  EXPECT_TRUE(test::AllRows(file_).empty());
}

TEST_F(LudrixCatalog, LongTextsAreCutWithAWarning) {
  ASSERT_EQ(Run(F() + "create").code, 0);
  // NAMEGAME is cut to 14 characters and GROUP to 10; each cut gives a warning and the import
  // still succeeds.
  Csv("long.csv", std::string(kHeader) + "sf2,Street Fighter II Turbo,AVAILABLE-LATER,0,0,2\r\n");
  Result r = Run(F() + "import long.csv");
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("line 2: NAMEGAME cut to 14 characters: \"Street Fighter\""));
  EXPECT_THAT(r.err, HasSubstr("line 2: GROUP cut to 10 characters: \"AVAILABLE-\""));
  EXPECT_EQ(test::AllRows(file_),
            (std::vector<CatalogRow>{Game("sf2", "Street Fighter", "AVAILABLE-", 0, 0, 2)}));
}

TEST_F(LudrixCatalog, TenThousandRowsWithProgress) {
  ASSERT_EQ(Run(F() + "create").code, 0);
  std::string text = kHeader;
  for (int i = 0; i < 10000; ++i) {
    // Every fourth row is GR1, so 2500 of the 10000 rows are in use.
    text += "g" + std::to_string(i) + ",Game " + std::to_string(i) + "," + (i % 4 ? "GR2" : "GR1") +
            "," + std::to_string(i % 97) + ",0,1\r\n";
  }
  Csv("big.csv", text);
  Result r = Run(F() + "import big.csv");
  ASSERT_EQ(r.code, 0) << r.err;
  // Progress lines are checked at the first thousand and at the end.
  EXPECT_THAT(r.err, HasSubstr("1000 of 10000 rows"));
  EXPECT_THAT(r.err, HasSubstr("10000 of 10000 rows"));
  // The file is also opened directly, to count all rows and then, with the in-use filter on, only
  // the GR1 rows.
  platform::CatalogTable t(file_);
  t.Open();
  EXPECT_EQ(t.RecordCount(), 10000);
  t.SetFilter(platform::CatalogFilter::InUse());
  t.SetFiltered(platform::Filtering::On);
  EXPECT_EQ(t.RecordCount(), 2500);
}

TEST_F(LudrixCatalog, CatalogueFilesAreNeverCreatedOrOverwrittenByMistake) {
  // list/import/export on a missing file: an error, and still no file
  for (const char* command : {"list", "export x.csv", "import x.csv"}) {
    Csv("x.csv", kHeader);
    Result r = Run(F() + command);
    EXPECT_EQ(r.code, 1) << command;
    EXPECT_THAT(r.err, HasSubstr(file_.string())) << command;
    EXPECT_FALSE(std::filesystem::exists(file_)) << command;
  }
  // create refuses an existing file, whatever it holds
  Write(file_, "precious");
  Result r = Run(F() + "create");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(Read(file_), "precious");
  r = Run(F() + "list");
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("not a game catalogue"));
  EXPECT_EQ(Read(file_), "precious");
}

TEST_F(LudrixCatalog, DefaultCatalogueIsUnderTheCabinetRoot) {
  // An existing folder is found whatever its case, as the front-end finds it.
  std::filesystem::create_directories(root_ / "drive_c" / "lx");
  ASSERT_EQ(Run("create").code, 0);
  EXPECT_TRUE(std::filesystem::exists(root_ / "drive_c" / "lx" / "PARAMS2.DAT"));
  Csv("one.csv", std::string(kHeader) + "pacman,Pac-Man,GR1,0,0,1\r\n");
  ASSERT_EQ(Run("import one.csv").code, 0);
  EXPECT_THAT(Run("list").out, HasSubstr("pacman"));
  // --root overrides the environment
  const auto other = dir_.path() / "other";
  // --root takes the place of LUDRIX_ROOT, which Run always sets.
  ASSERT_EQ(Run("--root '" + other.string() + "' create").code, 0);
  EXPECT_TRUE(std::filesystem::exists(other / "drive_c" / "LX" / "PARAMS2.DAT"));
}

TEST_F(LudrixCatalog, UsageErrors) {
  struct Case {
    std::string args;
    int code;
  };
  // Usage errors exit with 2 and print usage on stderr; --help exits with 0 and prints usage on
  // stdout.
  const Case cases[] = {
      {"", 2},       {"frobnicate", 2},         {"import", 2},
      {"export", 2}, {"list extra", 2},         {"--bogus list", 2},
      {"--file", 2}, {"import a.csv b.csv", 2}, {"--help", 0},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_THAT(r.code == 0 ? r.out : r.err, HasSubstr("usage: ludrix-catalog")) << c.args;
  }
  // root_ was never created, so no usage error made the default catalogue folder.
  EXPECT_FALSE(std::filesystem::exists(root_)) << "wrong usage touches nothing";
}

}  // namespace
