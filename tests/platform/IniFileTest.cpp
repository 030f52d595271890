#include "platform/IniFile.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kSample =
    "; cabinet settings\n"
    "[ZEDOD]\n"
    "iCredits=12\n"
    "  iVolume = 7 \n"
    "Title=\"  Quoted  \"\n"
    "Empty=\n"
    "Hex=0x1F\n"
    "HexBig=0xFFFFFFFF\n"
    "Neg=-5\n"
    "Plus=+3\n"
    "Garbage=abc\n"
    "Trailing=12coins\n"
    "Huge=99999999999\n"
    "Sign=-\n"
    "HexNoDigits=0x\n"
    "NoEquals line\n"
    ";iCoinCredits=4\n"
    "\n"
    "[Other]\n"
    "iCredits=99\n"
    "[zedod]\n"
    "iParCredits=8\n";

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(path_, kSample); }
  TempDir dir_;
  fs::path path_ = dir_.path() / "CALC.INI";
  IniFile ini_{path_};
};

struct StringCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST_F(IniFileTest, ReadStringMatchesWithoutCaseAndFallsBackToTheDefault) {
  const StringCase cases[] = {
      {"ZEDOD", "iCredits", "12"},
      {"zedod", "ICREDITS", "12"},
      {"ZEDOD", "ivolume", "7"},         // blanks around key and value do not count
      {"ZEDOD", "Title", "  Quoted  "},  // quotes are taken off, what they hold is kept
      {"ZEDOD", "Empty", ""},            // present but empty is not the default
      {"Other", "iCredits", "99"},       // keys belong to their section
      {"ZEDOD", "iCoinCredits", "def"},  // a comment is not a key
      {"ZEDOD", "NoEquals line", "def"},
      {"ZEDOD", "iParCredits", "def"},  // only the first section of a name counts
      {"ZEDOD", "Missing", "def"},
      {"Missing", "iCredits", "def"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini_.ReadString(c.section, c.key, "def"), c.expected)
        << "[" << c.section << "] " << c.key;
  }
  EXPECT_EQ(IniFile(dir_.path() / "none.ini").ReadString("ZEDOD", "iCredits", "def"), "def");
}

TEST_F(IniFileTest, ReadIntegerTakesLeadingDigitsAndHexElseTheDefault) {
  const std::pair<const char*, int> cases[] = {
      {"iCredits", 12},     {"iVolume", 7},   {"Hex", 31},      {"HexBig", -1}, {"Neg", -5},
      {"Plus", 3},          {"Trailing", 12}, {"Garbage", -77}, {"Huge", -77},  {"Sign", -77},
      {"HexNoDigits", -77}, {"Empty", -77},   {"Missing", -77}, {"Title", -77},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(ini_.ReadInteger("ZEDOD", key, -77), expected) << key;
  }
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLinesAndKeepEverythingElse) {
  ini_.WriteInteger("zedod", "ICREDITS", 13);          // in place, the file's spelling kept
  ini_.WriteString("ZEDOD", "iUpdate", "1");           // appended after the section's last key
  ini_.WriteString("Other", "Name", "x y");            // appended to the other section
  ini_.WriteSection("New", {{"a", "1"}, {"b", "2"}});  // a new section at the end
  EXPECT_EQ(ReadFile(path_),
            "; cabinet settings\n"
            "[ZEDOD]\n"
            "iCredits=13\n"
            "  iVolume = 7 \n"
            "Title=\"  Quoted  \"\n"
            "Empty=\n"
            "Hex=0x1F\n"
            "HexBig=0xFFFFFFFF\n"
            "Neg=-5\n"
            "Plus=+3\n"
            "Garbage=abc\n"
            "Trailing=12coins\n"
            "Huge=99999999999\n"
            "Sign=-\n"
            "HexNoDigits=0x\n"
            "iUpdate=1\n"
            "NoEquals line\n"
            ";iCoinCredits=4\n"
            "\n"
            "[Other]\n"
            "iCredits=99\n"
            "Name=x y\n"
            "[zedod]\n"
            "iParCredits=8\n"
            "\n"
            "[New]\n"
            "a=1\n"
            "b=2\n");
  EXPECT_EQ(ini_.ReadInteger("ZEDOD", "icredits", 0), 13);
}

TEST(IniFileWrite, NewFileSectionWithoutKeysAndWindowsLineEnds) {
  TempDir dir;
  IniFile fresh(dir.path() / "NEW.INI");
  fresh.WriteInteger("ZEDOD", "iCredits", -3);
  fresh.WriteInteger("ZEDOD", "iVolume", 5);
  EXPECT_EQ(ReadFile(dir.path() / "NEW.INI"), "[ZEDOD]\niCredits=-3\niVolume=5\n");

  // A section with no key yet gets its first key before the blank lines that end it; a file
  // with CR LF line ends keeps them, also on the lines added.
  WriteFile(dir.path() / "CRLF.INI", "[A]\r\n\r\n[B]\r\nk=1\r\n");
  IniFile crlf(dir.path() / "CRLF.INI");
  crlf.WriteString("a", "x", "2");
  crlf.WriteString("B", "K", "3");
  EXPECT_EQ(ReadFile(dir.path() / "CRLF.INI"), "[A]\r\nx=2\r\n\r\n[B]\r\nk=3\r\n");
}

TEST(IniFileWrite, ReplacesTheFileWithoutLeavingTemporaryFiles) {
  TempDir dir;
  IniFile ini(dir.path() / "CALC.INI");
  for (int i = 0; i < 5; ++i) ini.WriteInteger("ZEDOD", "iCredits", i);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"CALC.INI"});
}

TEST(IniFileWrite, FailureNamesTheFileAsGivenAndChangesNothing) {
  TempDir dir;
  // The folder does not exist.
  const std::string missing = (dir.path() / "nowhere" / "CALC.INI").string();
  try {
    IniFile(missing).WriteInteger("ZEDOD", "iCredits", 1);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), ("Unable to write to " + missing).c_str());
  }
  // The name is a folder: it cannot be read, so it is never replaced.
  fs::create_directory(dir.path() / "CALC.INI");
  try {
    IniFile(dir.path() / "CALC.INI").WriteInteger("ZEDOD", "iCredits", 1);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), ("Unable to write to " + (dir.path() / "CALC.INI").string()).c_str());
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "CALC.INI"));
}

TEST(IniFileWrite, LineBreaksCannotAddLines) {
  TempDir dir;
  IniFile ini(dir.path() / "CALC.INI");
  ini.WriteInteger("ZEDOD", "iCredits", 1);
  EXPECT_THROW(ini.WriteString("ZEDOD", "iCredits", "1\niCredits=999"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("ZEDOD", "a=b", "1"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("Z]x", "k", "1"), std::invalid_argument);
  EXPECT_EQ(ReadFile(dir.path() / "CALC.INI"), "[ZEDOD]\niCredits=1\n");
}

}  // namespace
}  // namespace platform
